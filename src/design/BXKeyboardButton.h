#pragma once

#include <QAbstractButton>

namespace brevilox {

// The keyboard side every button of ours shares (BXButton, BXPill and the panel's buttons): Return
// or Enter picks the focused button, an arrow moves the focus on (BXKeyboardFocus decides which key
// is which); every other key is QAbstractButton's (Space presses).
class BXKeyboardButton : public QAbstractButton {
    Q_OBJECT
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace brevilox
