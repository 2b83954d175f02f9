#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;

namespace brevilox {

// The row under sign-in buttons while a sign-in waits on the browser: "Copy sign-in address" and
// "Cancel", as links. The copy control shows once the attempt has handed its page to the browser,
// for a browser that did not come up (or came up somewhere else): the user pastes the address into
// one by hand. The address carries the attempt's state: it goes to the clipboard marked as secret
// for clipboard managers, and nowhere else. Used by the sign-in window and the set-up window's
// sign-in page, so both offer the same way out.
class SignInWaitRow final : public QWidget {
    Q_OBJECT
public:
    explicit SignInWaitRow(QWidget *parent = nullptr);

    // Visible while `waiting`; the copy control only with an address.
    void setState(bool waiting, const QUrl &address);

    QPushButton *copyButton() const { return m_copy; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void cancelRequested();

private:
    void copy();

    QPushButton *m_copy;
    QPushButton *m_cancel;
    QUrl m_address;
};

} // namespace brevilox
