#pragma once

#include <QWidget>

namespace brevilox {

// The settings window's frame: titled, closable and minimisable, of fixed size, drawn light. It
// reports when it stops being the active window or closes, so that a running shortcut recording
// stops and the hotkey comes back.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);

signals:
    void deactivatedOrClosed();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};

} // namespace brevilox
