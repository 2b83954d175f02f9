#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace brevilox {

// Opens addresses with the desktop's opener programs, `xdg-open`, else GLib's `gio open`, else for
// web pages Debian's `sensible-browser`, and listens for their exit status: that is where the
// desktop tells that no browser (or mail program) could show the address. Qt's QDesktopServices
// gives no such answer on X11 (it counts a started opener as success) and, when it finds no
// browser, logs the whole address, which for a sign-in page carries its state, challenge, nonce
// and port. Here nothing of the address is ever logged, and the openers' own output goes nowhere.
//
// An opener that ends with status 0 has handed the address on; one that ends otherwise, crashes or
// cannot be started has failed, and the next one installed is tried: xdg-open fails where it does
// not know the desktop's own opener, where gio or sensible-browser may still find a browser. Only
// when every one has failed has the address not been opened. One that keeps running (xdg-open on a
// desktop it does not know runs the browser itself) has not failed. Openers still running when
// this goes run on: they may be the user's browser by now.
class XdgOpener final : public QObject {
    Q_OBJECT
public:
    // A program and its arguments, started without a shell.
    struct Command {
        QString program; // absolute path
        QStringList arguments;
        bool operator==(const Command &) const = default;
    };

    explicit XdgOpener(QObject *parent = nullptr);
    ~XdgOpener() override;

    // Starts the first opener on `url`. False when the address is not valid or no opener is
    // installed; otherwise `failed` (optional) is called once, on this thread, if every opener
    // installed then fails.
    bool open(const QUrl &url, std::function<void()> failed = {});

    // The openers for `url` found on PATH, in the order they are tried: xdg-open, gio open, then
    // (http and https only) sensible-browser; empty when none is there.
    static QList<Command> commands(const QUrl &url);

private:
    struct Attempt;
    // Starts the attempt's next opener; reports the failure when none is left.
    void startNext(const std::shared_ptr<Attempt> &attempt);
};

} // namespace brevilox
