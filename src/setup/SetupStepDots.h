#pragma once

#include "setup/SetupFlow.h"

#include <QWidget>

namespace brevilox {

// The header's three step dots (account, access, tutorial): 16 px circles 6 apart; done shows a
// check mark on green, current its number in white on green, pending its number in grey. For
// assistive technologies the row is one element named "k / n".
class SetupStepDots final : public QWidget {
    Q_OBJECT
public:
    explicit SetupStepDots(const SetupFlow::Dots &dots, QWidget *parent = nullptr);

    const SetupFlow::Dots &dots() const { return m_dots; }
    void setDots(const SetupFlow::Dots &dots);

    QSize sizeHint() const override { return {3 * 16 + 2 * 6, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SetupFlow::Dots m_dots;
};

} // namespace brevilox
