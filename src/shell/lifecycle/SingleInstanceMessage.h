#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

#include <optional>

namespace brevilox {

// The one request a second launch sends to the running instance, framed as one line of printable
// ASCII ending in a line break: "reopen", or "url " and a sign-in callback address in encoded form.
// The running instance answers "ok" or "rejected", also as one line.
class SingleInstanceMessage {
public:
    enum class Kind { Reopen, Callback };

    // The longest request line, its line break included; anything longer is refused unread.
    static constexpr qsizetype kMaxBytes = 8 * 1024 + 16;
    static constexpr QByteArrayView kAccepted = "ok\n";
    static constexpr QByteArrayView kRejected = "rejected\n";

    static SingleInstanceMessage reopen();
    // `url` must be a sign-in callback (LaunchRequest::isSignInCallback).
    static SingleInstanceMessage callback(const QUrl &url);

    // One request line without its line break; nothing when it is not exactly one of the two forms
    // (unknown words, other schemes, control or non-ASCII bytes, too long).
    static std::optional<SingleInstanceMessage> decode(QByteArrayView line);

    QByteArray encode() const;
    Kind kind() const { return m_kind; }
    QUrl url() const { return m_url; }

private:
    SingleInstanceMessage(Kind kind, QUrl url) : m_kind(kind), m_url(std::move(url)) {}

    Kind m_kind;
    QUrl m_url;
};

} // namespace brevilox
