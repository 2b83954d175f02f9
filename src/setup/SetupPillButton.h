#pragma once

#include "base/Scheduler.h"

#include <QAbstractButton>
#include <QImage>

namespace brevilox {

// The capsule button of every set-up button: 13 px medium text on one line (elided when short of
// room), 16 px side padding, at least 72 wide, exactly 30 tall, filled by its kind. An optional
// leading image, or while busy a small spinner, sits 6 px before the text. Disabled is Qt's own
// enabled flag (a disabled button takes neither clicks nor Return); "ignores clicks" keeps the
// normal look but does nothing (the check button once the check has passed).
class SetupPillButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Primary, Secondary, Google, Apple };
    static constexpr int kHeight = 30;
    static constexpr int kMinimumWidth = 72;

    SetupPillButton(Kind kind, const QString &text, QWidget *parent = nullptr);
    ~SetupPillButton() override;

    Kind kind() const { return m_kind; }
    void setLeadingImage(const QImage &image, const QSizeF &size);
    // The spinner turns on the scheduler while shown.
    void setBusy(bool busy, Scheduler *scheduler);
    bool isBusy() const { return m_busy; }
    void setIgnoresClicks(bool ignores) { m_ignoresClicks = ignores; }
    bool ignoresClicks() const { return m_ignoresClicks; }

    // The colours the pill is drawn with now (for tests).
    QColor textColor() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {kMinimumWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal leadingWidth() const;
    void stopSpinner();

    Kind m_kind;
    QImage m_image;
    QSizeF m_imageSize;
    bool m_busy = false;
    bool m_ignoresClicks = false;
    Scheduler *m_scheduler = nullptr;
    Scheduler::TimerId m_spinTimer = 0;
    int m_spinStep = 0;
};

} // namespace brevilox
