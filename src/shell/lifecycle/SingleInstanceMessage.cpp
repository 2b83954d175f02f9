#include "shell/lifecycle/SingleInstanceMessage.h"

#include "shell/lifecycle/LaunchRequest.h"

#include <algorithm>

namespace brevilox {

namespace {
constexpr QByteArrayView kReopenWord = "reopen";
constexpr QByteArrayView kUrlPrefix = "url ";
} // namespace

SingleInstanceMessage SingleInstanceMessage::reopen()
{
    return SingleInstanceMessage(Kind::Reopen, {});
}

SingleInstanceMessage SingleInstanceMessage::callback(const QUrl &url)
{
    return SingleInstanceMessage(Kind::Callback, url);
}

QByteArray SingleInstanceMessage::encode() const
{
    if (m_kind == Kind::Reopen) {
        return kReopenWord.toByteArray() + '\n';
    }
    return kUrlPrefix.toByteArray() + m_url.toEncoded(QUrl::FullyEncoded) + '\n';
}

std::optional<SingleInstanceMessage> SingleInstanceMessage::decode(QByteArrayView line)
{
    if (line.size() >= kMaxBytes) {
        return std::nullopt;
    }
    if (line == kReopenWord) {
        return reopen();
    }
    if (!line.startsWith(kUrlPrefix)) {
        return std::nullopt;
    }
    const QByteArrayView encoded = line.sliced(kUrlPrefix.size());
    // An encoded address is printable ASCII without spaces; anything else was not written by us.
    const bool printable = std::all_of(encoded.begin(), encoded.end(), [](char c) { return c > 0x20 && c < 0x7f; });
    // The scheme exactly as we write it (parsing would lower-case an upper-case one).
    if (encoded.isEmpty() || !printable || !encoded.startsWith(QByteArrayView("brevilox-auth:"))) {
        return std::nullopt;
    }
    const QUrl url = QUrl::fromEncoded(encoded.toByteArray(), QUrl::StrictMode);
    if (!LaunchRequest::isSignInCallback(url)) {
        return std::nullopt;
    }
    return callback(url);
}

} // namespace brevilox
