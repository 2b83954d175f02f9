#pragma once

#include <QWidget>

namespace brevilox {

// The first tutorial's still picture: a strip of a desktop's system tray with our icon highlighted
// and the pointer on it, beside four status icons. A picture only: nothing for assistive
// technologies to read.
class SetupTrayPicture final : public QWidget {
    Q_OBJECT
public:
    explicit SetupTrayPicture(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {320 + 24, 34 + 24}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace brevilox
