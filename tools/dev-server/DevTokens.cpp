#include "DevTokens.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace brevilox::dev {
namespace {

// Unpadded base64url, the form JWT parts and PKCE S256 challenges use; reading with the same
// options accepts the parts make writes.
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
const QByteArray kMarker = "dev-unsigned";

QByteArray encode(const QByteArray &data) { return data.toBase64(kBase64Url); }

} // namespace

QString DevTokens::make(const QJsonObject &claims)
{
    const QByteArray header = QJsonDocument(QJsonObject{{"alg", "none"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact);
    return QString::fromLatin1(encode(header) + '.' + encode(QJsonDocument(claims).toJson(QJsonDocument::Compact)) +
                               '.' + encode(kMarker));
}

std::optional<QJsonObject> DevTokens::read(const QString &token, const QString &issuer)
{
    const QList<QByteArray> parts = token.toLatin1().split('.');
    // A token with any other part count or a different third part is rejected before its claims
    // are parsed.
    if (parts.size() != 3 || QByteArray::fromBase64(parts[2], kBase64Url) != kMarker) {
        return std::nullopt;
    }
    const QJsonDocument claims = QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], kBase64Url));
    // Claims that are not a JSON object, or whose "iss" differs, give absent, so a token made for
    // one issuer is not read as another's.
    if (!claims.isObject() || claims.object().value("iss").toString() != issuer) {
        return std::nullopt;
    }
    return claims.object();
}

QString DevTokens::sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString DevTokens::s256Challenge(const QString &verifier)
{
    return QString::fromLatin1(encode(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
}

QString DevTokens::randomCode()
{
    QByteArray bytes(16, Qt::Uninitialized);
    // fillRange writes 16 / 4 = 4 words of 32 bits, so the code is 16 random bytes, or 32 hex
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

} // namespace brevilox::dev
