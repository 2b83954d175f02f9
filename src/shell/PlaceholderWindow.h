#pragma once

#include <QString>
#include <QWidget>

namespace brevilox {

// A plain window with one line of text, shown by the entry points of windows the app does not
// have yet, so that choosing them always shows something.
class PlaceholderWindow final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderWindow(const QString &title, const QString &text, QWidget *parent = nullptr);

    // Shows the window (built hidden), raises it and asks for the focus.
    void present();
};

} // namespace brevilox
