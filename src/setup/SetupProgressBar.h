#pragma once

#include <QWidget>

class QVariantAnimation;

namespace brevilox {

// The header's 3 px bar: the tertiary fill across, the yellow accent over the filled share. A
// change of the share is eased in and out over 0.3 s.
class SetupProgressBar final : public QWidget {
    Q_OBJECT
public:
    explicit SetupProgressBar(double progress, QWidget *parent = nullptr);

    double progress() const { return m_target; }
    double drawnProgress() const { return m_drawn; }
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_target;
    double m_drawn;
    QVariantAnimation *m_animation;
};

} // namespace brevilox
