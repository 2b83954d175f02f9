/*
 * Checks a signed update feed. The constructor keeps the feed address only when it is a secure
 * service URL with a host, and keeps the public key only when it decodes to an Ed25519 key that
 * OpenSSL accepts; both are needed before check() does anything. check() downloads the signature
 * and then the feed with size caps, verifies the feed's exact bytes, and only then parses the JSON
 * and compares dotted versions. OpenSSL's verification calls are resolved at run time on first use
 * and cached in one shared table. Any failure ends in a Failed outcome with no version or page.
 */
#include "net/SignedFeedUpdateChecker.h"

#include "base/AppConfig.h"
#include "base/LogCategories.h"
#include "net/CappedHttpGet.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <openssl/evp.h>
#include <openssl/opensslv.h>

#include <dlfcn.h>

#include <algorithm>
#include <memory>

namespace brevilox {

namespace {

// OpenSSL's crypto library is opened the first time a signature or a key is checked: most runs
// have no update feed configured and never check one, and mapping the library at start costs
// ~1.4 MiB of resident memory. Only these calls are used; nothing here links to the library.
struct Crypto {
    // Each field takes the exact type of the OpenSSL declaration, so the headers type-check every
    // call while the symbol itself is looked up at run time.
    decltype(&::EVP_PKEY_new_raw_public_key) newRawPublicKey = nullptr;
    decltype(&::EVP_PKEY_free) freeKey = nullptr;
    decltype(&::EVP_MD_CTX_new) newContext = nullptr;
    decltype(&::EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&::EVP_DigestVerifyInit) verifyInit = nullptr;
    decltype(&::EVP_DigestVerify) verify = nullptr;

    // Null when the library or one of its calls is missing: then no key is valid.
    static const Crypto *get()
    {
        // The function-local static is initialised once, so load() runs at most once per process;
        // a failed load is remembered too, and later calls return null without retrying.
        static const std::optional<Crypto> crypto = load();
        return crypto ? &*crypto : nullptr;
    }

private:
    static std::optional<Crypto> load()
    {
        // The soname follows the major version of the headers compiled against, e.g.
        // OPENSSL_VERSION_MAJOR 3 gives "libcrypto.so.3", so the loaded library matches the
        // declared signatures.
        const QByteArray name = "libcrypto.so." + QByteArray::number(OPENSSL_VERSION_MAJOR);
        // Kept open for the rest of the run.
        void *library = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qCWarning(lcPlatform).noquote() << "no update signatures can be checked:" << name << "is missing";
            return std::nullopt;
        }
        Crypto crypto;
        // Writes through the reference into the field, casting dlsym's void pointer to that
        // field's own function-pointer type, and reports whether the symbol was found.
        const auto resolve = [library](auto &function, const char *symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, symbol));
            return function != nullptr;
        };
        // The || chain stops at the first missing symbol, and the partly filled table is dropped,
        // so callers see either a complete table or none.
        if (!resolve(crypto.newRawPublicKey, "EVP_PKEY_new_raw_public_key") || !resolve(crypto.freeKey, "EVP_PKEY_free")
            || !resolve(crypto.newContext, "EVP_MD_CTX_new") || !resolve(crypto.freeContext, "EVP_MD_CTX_free")
            || !resolve(crypto.verifyInit, "EVP_DigestVerifyInit") || !resolve(crypto.verify, "EVP_DigestVerify")) {
            qCWarning(lcPlatform).noquote() << "no update signatures can be checked:" << name << "lacks a call";
            return std::nullopt;
        }
        return crypto;
    }
};

// These deleters call through Crypto::get() without a null check; they only run on objects that
// were created through the table, and that table exists once such an object does.
struct PkeyDeleter {
    void operator()(EVP_PKEY *key) const { Crypto::get()->freeKey(key); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX *context) const { Crypto::get()->freeContext(context); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

// A null result means either that the library is unavailable or that OpenSSL refused the bytes
// (for instance, the wrong length), so callers cannot tell the two apart.
PkeyPtr makeKey(const QByteArray &raw)
{
    const Crypto *crypto = Crypto::get();
    if (!crypto) {
        return nullptr;
    }
    return PkeyPtr(crypto->newRawPublicKey(EVP_PKEY_ED25519, nullptr,
                                           reinterpret_cast<const unsigned char *>(raw.constData()),
                                           std::size_t(raw.size())));
}

std::optional<QByteArray> strictBase64(const QByteArray &text)
{
    // AbortOnBase64DecodingErrors makes any character outside the alphabet fail the whole decode
    // instead of being skipped, so partial bytes never come back.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return decoded.decoded;
}

UpdateChecker::Outcome failed()
{
    return UpdateChecker::Outcome{UpdateChecker::Outcome::Kind::Failed, {}, {}};
}

} // namespace

SignedFeedUpdateChecker::SignedFeedUpdateChecker(const QString &feedAddress, const QString &publicKey,
                                                 QString currentVersion, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_currentVersion(std::move(currentVersion)), m_http(scheduler)
{
    const QUrl url(feedAddress, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty() && AppConfig::isSecureServiceURL(url)) {
        m_feedUrl = url;
    }
    // The key is judged on its own: a bad key leaves the checker unconfigured even when the
    // address is good.
    m_publicKey = decodePublicKey(publicKey);
}

std::optional<QByteArray> SignedFeedUpdateChecker::decodePublicKey(const QString &text)
{
    const auto raw = strictBase64(text.toLatin1());
    // Raw Ed25519 public keys are 32 bytes. Building a throwaway key also proves the library
    // loaded, so a configured checker always has the crypto table available.
    if (!raw || raw->size() != 32 || !makeKey(*raw)) {
        return std::nullopt;
    }
    return raw;
}

bool SignedFeedUpdateChecker::verify(const QByteArray &publicKey, const QByteArray &message,
                                     const QByteArray &signature)
{
    // Ed25519 signatures are always 64 bytes, so any other length is refused before the library is
    // touched.
    if (signature.size() != 64) {
        return false;
    }
    const PkeyPtr key = makeKey(publicKey);
    if (!key) {
        return false;
    }
    const Crypto &crypto = *Crypto::get(); // there is a key: the library is open
    const std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context(crypto.newContext());
    // Ed25519 is verified in one shot with a null digest; OpenSSL hashes internally, which is why
    // no update step follows the init.
    if (!context || crypto.verifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
        return false;
    }
    // EVP_DigestVerify returns 1 only for a valid signature; 0 for a mismatch and negative values
    // for errors both map to false.
    return crypto.verify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            std::size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            std::size_t(message.size()))
        == 1;
}

std::optional<QList<quint64>> SignedFeedUpdateChecker::parseVersion(const QString &text)
{
    // For example, "1.10.2" gives [1, 10, 2]. More than four parts is refused, and an empty text
    // splits into one empty part, which the loop below rejects.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() > 4) {
        return std::nullopt;
    }
    QList<quint64> numbers;
    for (const QString &part : parts) {
        bool ok = false;
        const quint64 value = part.toULongLong(&ok);
        // Only plain digits: no signs, spaces or suffixes that toULongLong would let through.
        if (!ok || part.isEmpty() || part.size() > 9
            || !std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return std::nullopt;
        }
        numbers << value;
    }
    return numbers;
}

bool SignedFeedUpdateChecker::isNewer(const QList<quint64> &candidate, const QList<quint64> &current)
{
    // The loop runs to the longer list, and value(i, 0) pads the shorter one with zeros. For
    // example, [1, 10] against [1, 9, 5] is equal at index 0, then 10 > 9 returns true; [1, 4]
    // against [1, 4, 0] never differs.
    for (qsizetype i = 0; i < std::max(candidate.size(), current.size()); ++i) {
        const quint64 a = candidate.value(i, 0);
        const quint64 b = current.value(i, 0);
        if (a != b) {
            return a > b;
        }
    }
    // Equal versions are not newer, so the same version yields UpToDate.
    return false;
}

QCoro::Task<UpdateChecker::Outcome> SignedFeedUpdateChecker::check()
{
    // An unconfigured checker fails without touching the network.
    if (!isConfigured()) {
        co_return failed();
    }
    const auto current = parseVersion(m_currentVersion);
    if (!current) {
        qCWarning(lcPlatform) << "This build's version is not comparable; no update check";
        co_return failed();
    }
    QUrl signatureUrl = *m_feedUrl;
    signatureUrl.setPath(m_feedUrl->path() + QStringLiteral(".sig"));
    // The checker may be destroyed while a download is suspended; after each resumption, self is
    // tested before any member is read again.
    QPointer<SignedFeedUpdateChecker> self(this);
    const std::optional<QByteArray> signatureText =
        co_await cappedHttpGet(m_http, signatureUrl, kMaxSignatureBytes, kTimeout);
    if (!self || !signatureText) {
        co_return failed();
    }
    const std::optional<QByteArray> feed =
        co_await cappedHttpGet(m_http, *m_feedUrl, kMaxFeedBytes, kTimeout);
    if (!self || !feed) {
        co_return failed();
    }
    // Trimming drops surrounding whitespace, such as a trailing newline in the .sig file, which
    // strict decoding would otherwise reject.
    const auto signature = strictBase64(signatureText->trimmed());
    // The signature covers the feed's bytes exactly as received, and JSON is parsed only after it
    // verifies.
    if (!signature || !verify(*m_publicKey, *feed, *signature)) {
        qCWarning(lcPlatform) << "The update feed's signature does not verify; the feed is ignored";
        co_return failed();
    }

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*feed, &error);
    const QJsonObject object = document.object();
    // Only a string version is read; a JSON number such as 1.4 yields no version and fails below.
    const auto offered = object.value(QStringLiteral("version")).isString()
                             ? parseVersion(object.value(QStringLiteral("version")).toString())
                             : std::nullopt;
    // One test covers a parse error, a document that is not an object, and a missing or unreadable
    // version.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !offered) {
        qCWarning(lcPlatform) << "The update feed names no readable version";
        co_return failed();
    }
    Outcome outcome;
    outcome.version = object.value(QStringLiteral("version")).toString();
    const QUrl page(object.value(QStringLiteral("page")).toString(), QUrl::StrictMode);
    // The page is optional: one that is not a valid https URL is left out, while the version
    // comparison is still reported.
    if (page.isValid() && page.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0) {
        outcome.page = page;
    }
    // An offered version equal to or older than this build both give UpToDate.
    outcome.kind = isNewer(*offered, *current) ? Outcome::Kind::UpdateAvailable : Outcome::Kind::UpToDate;
    co_return outcome;
}

} // namespace brevilox
