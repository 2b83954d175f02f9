#pragma once

#include <QWidget>

class QGridLayout;

namespace brevilox {

// The rounded box the panel's texts sit in: a fill of the "on accent" colour with a hairline of the
// tertiary fill, and the focus ring while one of its layers has the focus. Its layers are stacked
// in one cell, each taking the whole box.
class PanelTextBox final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 8.0;

    explicit PanelTextBox(QWidget *parent = nullptr);

    // Adds a layer above the ones added before, aligned as given (0 = fill the box).
    void addLayer(QWidget *layer, Qt::Alignment alignment = {});
    // One of its layers has the focus: the box shows the ring.
    bool holdsFocus() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QGridLayout *m_layout;
};

} // namespace brevilox
