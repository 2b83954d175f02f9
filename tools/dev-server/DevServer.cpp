#include "DevServer.h"

#include "DevTokens.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>

namespace brevilox::dev {
namespace {

// Fixed values shared with appConfig() and the checks below: the key guards /identity/ routes, the
// issuers tell token kinds apart when read, and the prefix marks backend session tokens.
const QString kApiKey = QStringLiteral("dev-api-key");
const QString kGoogleClientId = QStringLiteral("dev-google-client");
const QString kGoogleIssuer = QStringLiteral("dev-google");
const QString kAppleIssuer = QStringLiteral("dev-apple");
const QString kIdentityIssuer = QStringLiteral("dev-identity");
const QString kSessionPrefix = QStringLiteral("devsession.");

// The one account each provider signs in.
struct ProviderAccount {
    QString sub;
    QString email;
    QString firstName;
    QString lastName;
};
// The single fixed account each provider signs in, whatever the request asked for.
const ProviderAccount kGoogleAccount{QStringLiteral("google-1001"), QStringLiteral("dev.google@example.com"),
                                     QStringLiteral("Dev"), QStringLiteral("Google")};
const ProviderAccount kAppleAccount{QStringLiteral("apple-2001"), QStringLiteral("dev.apple@example.com"),
                                    QStringLiteral("Dev"), QStringLiteral("Apple")};

QByteArray reasonPhrase(int status)
{
    // Used only for the status line; codes not listed get the generic phrase "Status".
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    default: return "Status";
    }
}

DevServer::Reply json(int status, const QJsonObject &body)
{
    // Every JSON reply is compact and carries its own Content-Type; send() adds Content-Length.
    return {status, QJsonDocument(body).toJson(QJsonDocument::Compact), {{"Content-Type", "application/json"}}};
}

DevServer::Reply page(int status, const QString &text)
{
    // The text is escaped before it goes into the markup, so messages holding < or & show as
    // written.
    const QByteArray html = "<!doctype html><html><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    return {status, html, {{"Content-Type", "text/html; charset=utf-8"}}};
}

DevServer::Reply redirect(const QByteArray &location)
{
    // A 302 with a small HTML body; the Location header added next carries the target.
    DevServer::Reply reply = page(302, QStringLiteral("Redirecting…"));
    reply.headers.append({"Location", location});
    return reply;
}

// The identity platform's error shape.
DevServer::Reply identityError(const QString &code)
{
    // Identity errors carry the reason in error.message, e.g.
    // {"error":{"code":400,"message":"API_KEY_INVALID","status":"INVALID_ARGUMENT"}}.
    return json(400, QJsonObject{{"error", QJsonObject{{"code", 400}, {"message", code}, {"status", "INVALID_ARGUMENT"}}}});
}

// The OAuth error shape.
DevServer::Reply oauthError(const QString &code) { return json(400, QJsonObject{{"error", code}}); }

QJsonObject bodyObject(const DevServer::Request &request)
{
    // A body that is not a JSON object gives an empty object, so handlers read missing keys as
    // empty values.
    return QJsonDocument::fromJson(request.body).object();
}

// An application/x-www-form-urlencoded body: '+' stands for a space.
QUrlQuery formBody(const QByteArray &body)
{
    QByteArray text = body;
    // Done before QUrlQuery parses, since it decodes percent escapes but leaves '+' as is:
    // "a+b%2Bc" reads as "a b+c".
    text.replace('+', ' ');
    return QUrlQuery(QString::fromLatin1(text));
}

QString formValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QString timestamp() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

QByteArray bearer(const DevServer::Request &request)
{
    // onReadyRead() stores header names lowercased, so this lookup matches any spelling; mid(7)
    // skips "Bearer ".
    const QByteArray value = request.headers.value("authorization");
    return value.startsWith("Bearer ") ? value.mid(7).trimmed() : QByteArray();
}

bool isLoopbackHttp(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty()) {
        return false;
    }
    if (url.host() == QLatin1String("localhost")) {
        return true;
    }
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QString capitalised(const QString &text)
{
    // Uppercases only the first character, e.g. "hello world" becomes "Hello world".
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// A deterministic answer per command, different enough to see which command ran.
QString processed(const QString &command, const QString &parameter, const QString &text)
{
    // simplified() collapses whitespace runs first; commands match by substring in the order
    // below, and the first hit wins.
    const QString plain = text.simplified();
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString key = command.toLower();
    if (key.contains(QLatin1String("grammar"))) {
        QString fixed = capitalised(plain);
        static const QRegularExpression endMark(QStringLiteral("[.!?]$"));
        // E.g. "the dog ran" becomes "The dog ran."; text already ending in ., ! or ? gets no
        // extra mark.
        if (!endMark.match(fixed).hasMatch()) {
            fixed += QLatin1Char('.');
        }
        return fixed;
    }
    if (key.contains(QLatin1String("rewrite"))) {
        QStringList titled;
        for (const QString &word : words) {
            titled.append(capitalised(word.toLower()));
        }
        return titled.join(QLatin1Char(' '));
    }
    if (key.contains(QLatin1String("shorten"))) {
        // Keeps half the words, rounded up (5 words keep 3), then appends " …".
        return QStringList(words.mid(0, (words.size() + 1) / 2)).join(QLatin1Char(' ')) + QStringLiteral(" …");
    }
    if (key.contains(QLatin1String("expand"))) {
        return plain + QStringLiteral(" In other words: ") + plain.toLower();
    }
    if (key.contains(QLatin1String("summar"))) {
        // The first 8 words at most.
        return QStringLiteral("Summary: ") + QStringList(words.mid(0, 8)).join(QLatin1Char(' '));
    }
    if (key.contains(QLatin1String("reply"))) {
        // Quotes the first 5 words at most.
        return QStringLiteral("Thank you for your message about “%1”.").arg(QStringList(words.mid(0, 5)).join(QLatin1Char(' ')));
    }
    if (key.contains(QLatin1String("translat"))) {
        // The parameter labels the text; without one the label is "translated".
        return QStringLiteral("[%1] %2").arg(parameter.isEmpty() ? QStringLiteral("translated") : parameter, plain);
    }
    // Unknown commands still answer, labelled with the command as sent.
    return QStringLiteral("[%1] %2").arg(command, plain);
}

} // namespace

DevServer::DevServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DevServer::onNewConnection);
}

bool DevServer::listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

QString DevServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

QJsonObject DevServer::appConfig() const
{
    const QString base = baseUrl();
    // Each URL here points back at this server; the remoteConfig path is answered by handle()'s
    // fallback branch.
    return QJsonObject{
        {"backendBaseURL", base},
        {"googleClientID", kGoogleClientId},
        {"googleAuthorizeURL", base + "/google/authorize"},
        {"googleTokenURL", base + "/google/token"},
        {"appleAuthorizeBaseURL", base + "/apple"},
        {"identityBaseURL", base + "/identity"},
        {"identityTokenURL", base + "/identity/token"},
        {"identityApiKey", kApiKey},
        {"analyticsProjectKey", "dev-analytics"},
        {"analyticsHost", base},
        {"remoteConfigURL", base + "/remoteConfig"},
    };
}

void DevServer::onNewConnection()
{
    // Takes all pending connections; each gets an empty buffer, and on disconnect its buffer is
    // dropped and the socket deleted once control returns to the event loop.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void DevServer::onReadyRead(QTcpSocket *socket)
{
    // Bytes accumulate across readyRead signals, since one request may arrive in several pieces.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Each reply ends the connection: Content-Length and Connection: close are written, then the
    // socket disconnects once the write is out, so one connection serves one request.
    const auto send = [socket](const Reply &reply) {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers) {
            out += name + ": " + value + "\r\n";
        }
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(out);
        socket->disconnectFromHost();
    };
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // Without a header terminator, a buffer past kMaxRequestBytes is refused; a smaller one
        // waits for more bytes.
        if (buffer.size() > kMaxRequestBytes) {
            send(page(413, QStringLiteral("Request too large")));
        }
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    // "GET /google/authorize?state=x HTTP/1.1" splits into method, target and version; missing
    // parts become empty.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QByteArray target = requestLine.value(1);
    const qsizetype question = target.indexOf('?');
    // The path is percent-decoded; the query stays raw, so each handler picks how to decode its
    // items.
    request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    request.query = QUrlQuery(QString::fromLatin1(question < 0 ? QByteArray() : target.mid(question + 1)));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // colon > 0 skips lines without a name; names are lowercased, and trimming drops the \r
        // each line keeps after the split on \n.
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    // A missing or non-numeric Content-Length reads as 0; a negative or oversized one gets 413.
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (length < 0 || length > kMaxRequestBytes) {
        send(page(413, QStringLiteral("Request too large")));
        return;
    }
    // E.g. header end at 100 and Content-Length 20: the request is complete once the buffer holds
    // 100 + 4 + 20 = 124 bytes.
    if (buffer.size() < headerEnd + 4 + length) {
        return; // the body is still coming
    }
    request.body = buffer.mid(headerEnd + 4, length);
    // Anything past the body is dropped with the buffer; the connection closes after this reply
    // anyway.
    buffer.clear();

    const Reply reply = handle(request);
    // The path only: queries carry codes, states and keys.
    QTextStream(stdout) << request.method << ' ' << request.path << ' ' << reply.status << Qt::endl;
    send(reply);
}

DevServer::Reply DevServer::handle(const Request &request)
{
    using Handler = Reply (DevServer::*)(const Request &);
    struct Route {
        const char *method;
        const char *path;
        Handler handler;
    };
    // Paths match exactly, with the query already split off; a listed path used with the wrong
    // method gets 405, not 404.
    static const Route routes[] = {
        {"POST", "/processText", &DevServer::processText},
        {"POST", "/initializeUserSession", &DevServer::initializeUserSession},
        {"POST", "/logoutUser", &DevServer::logoutUser},
        {"POST", "/saveStylePreferences", &DevServer::saveStylePreferences},
        {"POST", "/identity/v1/accounts:signInWithIdp", &DevServer::signInWithIdp},
        {"POST", "/identity/v1/accounts:update", &DevServer::updateAccount},
        {"POST", "/identity/token", &DevServer::refreshToken},
        {"GET", "/google/authorize", &DevServer::googleAuthorize},
        {"POST", "/google/token", &DevServer::googleToken},
        {"GET", "/apple/auth/authorize", &DevServer::appleAuthorize},
    };
    for (const Route &route : routes) {
        if (request.path == QLatin1String(route.path)) {
            if (request.method != route.method) {
                return page(405, QStringLiteral("Method not allowed"));
            }
            // Each /identity/ route needs a key query item equal to kApiKey, checked before its
            // handler runs.
            if (request.path.startsWith(QLatin1String("/identity/")) &&
                request.query.queryItemValue(QStringLiteral("key")) != kApiKey) {
                return identityError(QStringLiteral("API_KEY_INVALID"));
            }
            return (this->*route.handler)(request);
        }
    }
    // These two accept any method and body and answer an empty JSON object.
    if (request.path == QLatin1String("/v1/events") || request.path == QLatin1String("/remoteConfig")) {
        return json(200, {}); // analytics and remote configuration: accepted, nothing kept
    }
    return page(404, QStringLiteral("Not found"));
}

// ---- backend

DevServer::Reply DevServer::processText(const Request &request)
{
    // Only tokens carrying the session prefix pass, as issued by initializeUserSession(); identity
    // tokens are refused here.
    if (!bearer(request).startsWith(kSessionPrefix.toLatin1())) {
        return json(401, QJsonObject{{"error", "Not authenticated"}, {"errorCode", "UNAUTHENTICATED"}});
    }
    const QJsonObject body = bodyObject(request);
    const QString text = body.value("originalText").toString();
    if (text.trimmed().isEmpty()) {
        // Empty text is reported in a 200 body with an error code, not as an HTTP error.
        return json(200, QJsonObject{{"error", "There is no text to process."}, {"errorCode", "EMPTY_TEXT"}});
    }
    QString result = processed(body.value("command").toString(), body.value("commandParameter").toString(), text);
    QStringList modifiers;
    // Modifiers are folded into the text, e.g. [{"category":"tone","values":["a","b"]}] appends "
    // {tone=a+b}".
    for (const QJsonValue &modifier : body.value("modifiers").toArray()) {
        const QJsonObject object = modifier.toObject();
        QStringList values;
        for (const QJsonValue &value : object.value("values").toArray()) {
            values.append(value.toString());
        }
        modifiers.append(object.value("category").toString() + QLatin1Char('=') + values.join(QLatin1Char('+')));
    }
    if (!modifiers.isEmpty()) {
        result += QStringLiteral(" {%1}").arg(modifiers.join(QStringLiteral(", ")));
    }
    // A retry is marked, so a repeated request gets a different answer.
    if (body.value("isRetry").toBool()) {
        result += QStringLiteral(" (again)");
    }
    return json(200, QJsonObject{{"result", result}});
}

std::optional<QJsonObject> DevServer::identityBearer(const Request &request) const
{
    // Reads the bearer against the identity issuer; anything it cannot read as such yields
    // nullopt.
    return DevTokens::read(QString::fromLatin1(bearer(request)), kIdentityIssuer);
}

DevServer::Reply DevServer::initializeUserSession(const Request &request)
{
    const std::optional<QJsonObject> claims = identityBearer(request);
    if (!claims) {
        return json(401, QJsonObject{{"success", false}, {"error", "Invalid identity token"}});
    }
    // When set, the answer reports success but carries neither accessToken nor user.
    if (m_badSessionAnswer) {
        return json(200, QJsonObject{{"success", true}, {"timestamp", timestamp()}});
    }
    const QString uid = claims->value("user_id").toString();
    const QJsonObject body = bodyObject(request);
    // Body fields take precedence over the token's claims; the name falls back to a stored display
    // name, then to "Dev User".
    const QString email = body.value("email").toString(claims->value("email").toString());
    QString name = body.value("name").toString();
    if (name.isEmpty()) {
        name = m_displayNames.value(uid, QStringLiteral("Dev User"));
    }
    // isNewUser is true only for a uid's first session since the server started.
    const bool isNew = !m_knownUsers.contains(uid);
    m_knownUsers.insert(uid);
    QJsonObject answer{
        {"success", true},
        {"isNewUser", isNew},
        {"accessToken", kSessionPrefix + DevTokens::randomCode()},
        {"timestamp", timestamp()},
        {"user", QJsonObject{{"id", uid}, {"email", email}, {"name", name}}},
    };
    // Saved preferences come back with every later session of that uid.
    if (m_styles.contains(uid)) {
        answer.insert("stylePreferences", m_styles.value(uid));
    }
    return json(200, answer);
}

DevServer::Reply DevServer::logoutUser(const Request &request)
{
    // Any readable identity token signs out; nothing is stored or cleared.
    if (!identityBearer(request)) {
        return json(401, QJsonObject{{"success", false}, {"timestamp", timestamp()}});
    }
    return json(200, QJsonObject{{"success", true}, {"message", "Signed out"}, {"timestamp", timestamp()}});
}

DevServer::Reply DevServer::saveStylePreferences(const Request &request)
{
    const std::optional<QJsonObject> claims = identityBearer(request);
    if (!claims) {
        return json(401, QJsonObject{{"success", false}});
    }
    const QJsonObject preferences = bodyObject(request);
    // The whole body replaces the uid's previous preferences; nothing is merged.
    m_styles.insert(claims->value("user_id").toString(), preferences);
    return json(200, QJsonObject{{"success", true}, {"stylePreferences", preferences}});
}

// ---- identity platform

QJsonObject DevServer::identityAnswer(const QString &uid, const QString &email, const QString &provider)
{
    // exp is now plus m_tokenLifetime seconds; a name claim is added only once a display name is
    // stored.
    QJsonObject claims{{"iss", kIdentityIssuer}, {"sub", uid}, {"user_id", uid}, {"email", email},
                       {"provider", provider},
                       {"exp", QDateTime::currentSecsSinceEpoch() + m_tokenLifetime}};
    // expiresIn is a string, unlike exp in the claims.
    QJsonObject answer{{"localId", uid}, {"email", email}, {"expiresIn", QString::number(m_tokenLifetime)}};
    if (m_displayNames.contains(uid)) {
        claims.insert("name", m_displayNames.value(uid));
        answer.insert("displayName", m_displayNames.value(uid));
    }
    answer.insert("idToken", DevTokens::make(claims));
    // The refresh token has no exp claim; refreshToken() builds fresh id tokens from its uid,
    // email and provider.
    answer.insert("refreshToken", DevTokens::make(QJsonObject{{"iss", "dev-refresh"}, {"uid", uid}, {"email", email},
                                                              {"provider", provider}}));
    return answer;
}

DevServer::Reply DevServer::signInWithIdp(const Request &request)
{
    const QJsonObject body = bodyObject(request);
    // Requires a non-empty requestUri and returnSecureToken true; neither value is used further.
    if (body.value("requestUri").toString().isEmpty() || !body.value("returnSecureToken").toBool()) {
        return identityError(QStringLiteral("MISSING_REQUEST_URI"));
    }
    // postBody is itself form-encoded inside the JSON, e.g.
    // "providerId=google.com&id_token=…&access_token=…".
    const QUrlQuery post = formBody(body.value("postBody").toString().toUtf8());
    const QString provider = formValue(post, "providerId");
    const QString idToken = formValue(post, "id_token");
    if (provider == QLatin1String("google.com")) {
        const std::optional<QJsonObject> claims = DevTokens::read(idToken, kGoogleIssuer);
        if (!claims || formValue(post, "access_token").isEmpty()) {
            return identityError(QStringLiteral("INVALID_IDP_RESPONSE : the Google credential is not valid"));
        }
        const QString uid = claims->value("sub").toString();
        // The Google name is stored only for a uid without a display name, so a name set through
        // updateAccount outlasts later sign-ins.
        if (!m_displayNames.contains(uid) && !claims->value("name").toString().isEmpty()) {
            m_displayNames.insert(uid, claims->value("name").toString());
        }
        QJsonObject answer = identityAnswer(uid, claims->value("email").toString(), provider);
        answer.insert("providerId", provider);
        return json(200, answer);
    }
    if (provider == QLatin1String("apple.com")) {
        const std::optional<QJsonObject> claims = DevTokens::read(idToken, kAppleIssuer);
        if (!claims) {
            return identityError(QStringLiteral("INVALID_IDP_RESPONSE : the Apple credential is not valid"));
        }
        // The authorisation request carried the nonce's hash; the credential carries the nonce.
        if (DevTokens::sha256Hex(formValue(post, "nonce")) != claims->value("nonce").toString()) {
            return identityError(QStringLiteral("MISSING_OR_INVALID_NONCE : the nonce does not match"));
        }
        QJsonObject answer = identityAnswer(claims->value("sub").toString(), claims->value("email").toString(), provider);
        answer.insert("providerId", provider);
        return json(200, answer);
    }
    return identityError(QStringLiteral("INVALID_PROVIDER_ID"));
}

DevServer::Reply DevServer::refreshToken(const Request &request)
{
    const QUrlQuery form = formBody(request.body);
    // Form-encoded, like an OAuth token endpoint, not JSON.
    if (formValue(form, "grant_type") != QLatin1String("refresh_token")) {
        return identityError(QStringLiteral("INVALID_GRANT_TYPE"));
    }
    const std::optional<QJsonObject> claims = DevTokens::read(formValue(form, "refresh_token"), "dev-refresh");
    if (!claims) {
        return identityError(QStringLiteral("INVALID_REFRESH_TOKEN"));
    }
    const QJsonObject fresh = identityAnswer(claims->value("uid").toString(), claims->value("email").toString(),
                                             claims->value("provider").toString());
    // The refresh token sent is handed back unchanged; the answer uses snake_case keys, unlike the
    // sign-in answers.
    return json(200, QJsonObject{{"id_token", fresh.value("idToken")},
                                 {"refresh_token", formValue(form, "refresh_token")},
                                 {"expires_in", fresh.value("expiresIn")},
                                 {"token_type", "Bearer"},
                                 {"user_id", fresh.value("localId")}});
}

DevServer::Reply DevServer::updateAccount(const Request &request)
{
    const QJsonObject body = bodyObject(request);
    const std::optional<QJsonObject> claims = DevTokens::read(body.value("idToken").toString(), kIdentityIssuer);
    if (!claims) {
        return identityError(QStringLiteral("INVALID_ID_TOKEN"));
    }
    const QString uid = claims->value("user_id").toString();
    // Deleting DISPLAY_NAME wins over a displayName in the same request; the answer's fresh id
    // token reflects the change.
    if (body.value("deleteAttribute").toArray().contains(QJsonValue("DISPLAY_NAME"))) {
        m_displayNames.remove(uid);
    } else if (body.contains("displayName")) {
        m_displayNames.insert(uid, body.value("displayName").toString());
    }
    return json(200, identityAnswer(uid, claims->value("email").toString(), claims->value("provider").toString()));
}

// ---- sign-in providers

DevServer::Reply DevServer::googleAuthorize(const Request &request)
{
    const auto item = [&request](const char *key) { return request.query.queryItemValue(key, QUrl::FullyDecoded); };
    const QUrl redirectUri(item("redirect_uri"));
    // A redirect target off the loopback is refused before anything else is checked.
    if (!isLoopbackHttp(redirectUri)) {
        return page(400, QStringLiteral("redirect_uri must be a loopback http address"));
    }
    if (item("response_type") != QLatin1String("code") || item("code_challenge").isEmpty() ||
        item("code_challenge_method") != QLatin1String("S256") || item("state").isEmpty()) {
        return page(400, QStringLiteral("A code request with state and an S256 code challenge is required"));
    }
    const QString code = DevTokens::randomCode();
    // The code remembers the challenge, redirect_uri and client_id for googleToken().
    m_codes.insert(code, PendingCode{item("code_challenge"), item("redirect_uri"), item("client_id")});

    QUrl back = redirectUri;
    QUrlQuery query(back);
    query.addQueryItem(QStringLiteral("code"), code);
    // state is percent-encoded and scope spelled with %20 before they go into the redirect's
    // query.
    query.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(item("state"))));
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("openid%20email%20profile"));
    back.setQuery(query);
    return redirect(back.toEncoded());
}

DevServer::Reply DevServer::googleToken(const Request &request)
{
    const QUrlQuery form = formBody(request.body);
    if (formValue(form, "grant_type") != QLatin1String("authorization_code")) {
        return oauthError(QStringLiteral("unsupported_grant_type"));
    }
    // take() removes the code whatever follows, so one failed try spends it; an unknown code gives
    // an empty PendingCode, whose empty challenge fails below.
    const PendingCode pending = m_codes.take(formValue(form, "code")); // a code is good for one try
    if (pending.challenge.isEmpty() || formValue(form, "redirect_uri") != pending.redirectUri ||
        DevTokens::s256Challenge(formValue(form, "code_verifier")) != pending.challenge) {
        return oauthError(QStringLiteral("invalid_grant"));
    }
    // The id token always names the fixed Google account; aud is the client_id remembered with the
    // code.
    const QJsonObject claims{{"iss", kGoogleIssuer},
                             {"aud", pending.clientId},
                             {"sub", kGoogleAccount.sub},
                             {"email", kGoogleAccount.email},
                             {"email_verified", true},
                             {"name", kGoogleAccount.firstName + QLatin1Char(' ') + kGoogleAccount.lastName},
                             {"given_name", kGoogleAccount.firstName},
                             {"family_name", kGoogleAccount.lastName},
                             {"iat", QDateTime::currentSecsSinceEpoch()},
                             {"exp", QDateTime::currentSecsSinceEpoch() + 3600}};
    return json(200, QJsonObject{{"access_token", QStringLiteral("devaccess.") + DevTokens::randomCode()},
                                 {"id_token", DevTokens::make(claims)},
                                 {"expires_in", 3599},
                                 {"token_type", "Bearer"},
                                 {"scope", "openid email profile"}});
}

DevServer::Reply DevServer::appleAuthorize(const Request &request)
{
    // The nonce goes into the token as given, so the caller must send the hash that
    // signInWithIdp() later compares with.
    const QString state = request.query.queryItemValue("state", QUrl::FullyDecoded);
    const QString nonce = request.query.queryItemValue("nonce", QUrl::FullyDecoded);
    if (state.isEmpty() || nonce.isEmpty()) {
        return page(400, QStringLiteral("state and nonce are required"));
    }
    // The id token names the fixed Apple account and expires 600 seconds after issue.
    const QJsonObject claims{{"iss", kAppleIssuer},
                             {"aud", request.query.queryItemValue("client_id", QUrl::FullyDecoded)},
                             {"sub", kAppleAccount.sub},
                             {"email", kAppleAccount.email},
                             {"nonce", nonce},
                             {"iat", QDateTime::currentSecsSinceEpoch()},
                             {"exp", QDateTime::currentSecsSinceEpoch() + 600}};
    const QJsonObject user{{"name", QJsonObject{{"firstName", kAppleAccount.firstName}, {"lastName", kAppleAccount.lastName}}},
                           {"email", kAppleAccount.email}};
    // Each value is percent-encoded so the token and the user JSON survive as single query values.
    const auto encoded = [](const QString &value) { return QUrl::toPercentEncoding(value); };
    // Where the backend's web callback sends the browser once the provider has posted its answer.
    const QByteArray callback = "brevilox-auth://callback?state=" + encoded(state) + "&id_token=" +
                                encoded(DevTokens::make(claims)) + "&user=" +
                                encoded(QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
    // A redirect to another scheme leaves a blank tab behind: this page says what happens, then
    // goes on to the callback (the browser may ask first whether to open Brevilox).
    const QByteArray target = QString::fromLatin1(callback).toHtmlEscaped().toLatin1();
    // The callback appears HTML-escaped in both the meta refresh and the link, so its & separators
    // read as &amp; in the page.
    const QByteArray html =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Signed in</title>"
        "<meta http-equiv=\"refresh\" content=\"0; url=" + target + "\"></head><body>"
        "<h1>Signed in</h1><p>Signed in as " + kAppleAccount.email.toHtmlEscaped().toUtf8() + ". "
        "Your browser may ask whether to open Brevilox (a brevilox-auth link): allow it. "
        "You can then close this tab and return to Brevilox.</p>"
        "<p><a href=\"" + target + "\">Open Brevilox</a></p></body></html>";
    return {200, html, {{"Content-Type", "text/html; charset=utf-8"}}};
}

} // namespace brevilox::dev
