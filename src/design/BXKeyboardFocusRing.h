#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace brevilox {

// The focus ring of the standard controls whose style shows the keyboard focus faintly or not at
// all: check boxes and radio buttons (a pale frame), the tab bar (a pale frame round the current
// tab) and a default push button (which looks the same focused or not). It covers its host, takes
// no click and no focus, and draws the design's ring just outside the focused control while the
// keyboard moved the focus (as the style's own ring does, it goes with a click).
class BXKeyboardFocusRing final : public QWidget {
    Q_OBJECT
public:
    explicit BXKeyboardFocusRing(QWidget *host);

    // Whether `widget` gets this ring when it has the focus.
    static bool wanted(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focus);
    void unwatch();

    QPointer<QWidget> m_target;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace brevilox
