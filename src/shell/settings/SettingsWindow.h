#pragma once

#include <QWidget>

namespace brevilox {

// The settings window's frame: titled, closable and minimisable, of fixed size, drawn light. It
// reports when it stops being the active window or closes, so that a running shortcut recording
// stops and the hotkey comes back. Esc (when no control inside took it) and Ctrl+W close it;
// Ctrl+Q asks to quit the application.
class SettingsWindow final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *parent = nullptr);

signals:
    void deactivatedOrClosed();
    void quitRequested();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace brevilox
