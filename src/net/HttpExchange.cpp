/*
 * Carries out one HTTP/1.1 request over its own TCP or TLS socket and reads the answer under fixed
 * bounds. start() checks the URL and opens the connection, sendRequest() writes the request once
 * it is up, readAvailable() gathers the head for parseHead(), which checks it and picks the body's
 * framing, and consume() with keep() collects the body up to m_maxBody. Every path ends in
 * finish(), which records the first outcome, drops the socket and emits finished from the event
 * loop; the disconnect and error handlers decide whether the end of the stream completed the
 * answer.
 */
#include "net/HttpExchange.h"

#include "net/EnvironmentProxy.h"

#include <QMetaEnum>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace brevilox {
namespace {

// Both bounds keep a chunked body from growing without end in its lines: one longer than kMaxLine,
// or more than kMaxTrailerLines trailer lines, fails the answer as malformed.
constexpr qsizetype kMaxLine = 1024;     // a chunk-size or trailer line
constexpr int kMaxTrailerLines = 64;

// Headers this exchange writes itself, whatever the request carries.
bool isOwnHeader(const QByteArray &name)
{
    // Matched in lower case, so "HOST" or "Content-Length" from the request is dropped too;
    // sendRequest writes Host, Content-Length, Connection and Accept-Encoding itself,
    // Proxy-Authorization only for a forwarding proxy, and sends the rest never.
    static const QList<QByteArray> own{"host", "content-length", "connection", "accept-encoding",
                                       "transfer-encoding", "keep-alive", "te", "upgrade",
                                       "proxy-authorization", "proxy-connection"};
    return own.contains(name.toLower());
}

QString errorName(QAbstractSocket::SocketError error)
{
    // valueToKey returns null for a value the enum does not name, hence the fallback.
    const char *name = QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error);
    return QString::fromLatin1(name ? name : "UnknownSocketError");
}

} // namespace

// Nothing is sent until start(); an absent body means no Content-Length line, and bodyWanted false
// ends the exchange at the final head.
HttpExchange::HttpExchange(QByteArray method, const QNetworkRequest &request, std::optional<QByteArray> body,
                           qint64 maxBodyBytes, bool bodyWanted, QObject *parent)
    : QObject(parent), m_method(std::move(method)), m_request(request), m_requestBody(std::move(body)),
      m_maxBody(maxBodyBytes), m_bodyWanted(bodyWanted)
{
}

HttpExchange::~HttpExchange()
{
    // The end watch is a descriptor of its own and is closed separately; disconnecting before
    // abort() keeps the socket's signals from reaching this object while it is destroyed.
    releaseEndWatch();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpExchange::start()
{
    const QUrl url = m_request.url();
    const QString scheme = url.scheme().toLower();
    // Only absolute http and https URLs with a host are tried; finish() reports through a queued
    // call, so the caller gets finished after start() returns.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        finish(Outcome::Other, QStringLiteral("The address cannot be requested."));
        return;
    }
    // The environment's proxy, as the desktop's programs use it: https through a CONNECT tunnel
    // (or SOCKS), which Qt's sockets open themselves; plain http as a request to the proxy that
    // names the whole address.
    const QNetworkProxy proxy = EnvironmentProxy::forUrl(url);
    // For https any proxy is set on the socket and Qt opens the tunnel itself; TLS runs end to
    // end, so the request waits for encrypted rather than connected.
    if (scheme == QLatin1String("https")) {
        auto *socket = new QSslSocket(this);
        m_socket = socket;
        m_tls = true;
        connect(socket, &QSslSocket::encrypted, this, &HttpExchange::sendRequest);
        socket->setReadBufferSize(kReadBufferBytes);
        socket->setProxy(proxy);
        connectSignals();
        socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        auto *socket = new QTcpSocket(this);
        m_socket = socket;
        connect(socket, &QTcpSocket::connected, this, &HttpExchange::sendRequest);
        socket->setReadBufferSize(kReadBufferBytes);
        connectSignals();
        // An HTTP proxy for plain http is not set on the socket: the socket connects to the proxy
        // directly and m_forwardingProxy tells sendRequest to write the absolute address.
        if (proxy.type() == QNetworkProxy::HttpProxy) {
            m_forwardingProxy = proxy;
            socket->setProxy(QNetworkProxy::NoProxy);
            socket->connectToHost(proxy.hostName(), proxy.port());
        } else {
            socket->setProxy(proxy);
            // url.port(80) supplies 80 only when the URL names no port, as port(443) does above.
            socket->connectToHost(url.host(), quint16(url.port(80)));
        }
    }
}

void HttpExchange::connectSignals()
{
    connect(m_socket, &QAbstractSocket::readyRead, this, &HttpExchange::readAvailable);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpExchange::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpExchange::onSocketError);
}

// Every handler checks isFinished first, so socket events after this are ignored.
void HttpExchange::abort(Outcome outcome) { finish(outcome); }

void HttpExchange::sendRequest()
{
    if (isFinished()) {
        return;
    }
    // m_connected separates a failure to connect (CannotConnect) from a connection lost mid-answer
    // (ConnectionLost) in the later handlers.
    m_connected = true;
#ifdef Q_OS_LINUX
    // On Linux a duplicate of a plain TCP socket's descriptor is kept so endedInOrder can ask the
    // kernel how the connection closed; with TLS, close_notify answers that instead. The duplicate
    // is closed on exec.
    if (!m_tls && m_socket->socketDescriptor() != -1) {
        m_endWatch = ::fcntl(int(m_socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    }
#endif
    const QUrl url = m_request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // An IPv6 literal holds colons and is bracketed in Host, as in "[::1]".
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (url.port() != -1 && url.port() != (https ? 443 : 80)) {
        host += ':' + QByteArray::number(url.port());
    }
    QByteArray out;
    if (m_forwardingProxy) {
        out = m_method + " http://" + host + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
        if (!m_forwardingProxy->user().isEmpty()) {
            const QByteArray credentials =
                m_forwardingProxy->user().toUtf8() + ':' + m_forwardingProxy->password().toUtf8();
            out += "Proxy-Authorization: Basic " + credentials.toBase64() + "\r\n";
        }
    } else {
        out = m_method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    }
    for (const QByteArray &name : m_request.rawHeaderList()) {
        const QByteArray value = m_request.rawHeader(name);
        // A name or value holding CR or LF is skipped, so no header can split the request into
        // extra lines.
        if (isOwnHeader(name) || name.contains('\r') || name.contains('\n') || value.contains('\r')
            || value.contains('\n')) {
            continue;
        }
        out += name + ": " + value + "\r\n";
    }
    // Answers come as they are, on a connection used for this one request.
    out += "Accept-Encoding: identity\r\nConnection: close\r\n";
    // Any present body gets Content-Length, an empty one included ("Content-Length: 0").
    if (m_requestBody) {
        out += "Content-Length: " + QByteArray::number(m_requestBody->size()) + "\r\n\r\n" + *m_requestBody;
    } else {
        out += "\r\n";
    }
    m_socket->write(out);
}

void HttpExchange::readAvailable()
{
    if (isFinished()) {
        return;
    }
    while (!m_headDone) {
        // Each read is capped so m_head never passes kMaxHeadBytes + 1; that one extra byte tells
        // a head that is too long from one that just fits.
        const QByteArray data = m_socket->read(kMaxHeadBytes + 1 - m_head.size());
        if (data.isEmpty()) {
            return;
        }
        m_head += data;
        // parseHead returns false both when it needs more bytes and when it has failed the
        // exchange; isFinished tells the two apart.
        if (!parseHead()) {
            if (isFinished()) {
                return;
            }
            if (m_head.size() > kMaxHeadBytes) {
                finish(Outcome::Malformed, QStringLiteral("The server's answer has no end to its headers."));
                return;
            }
        }
    }
    // Past the head, the buffer is drained in reads of at most kReadBufferBytes until the framing
    // finishes the exchange.
    while (!isFinished() && m_socket->bytesAvailable() > 0) {
        const QByteArray data = m_socket->read(kReadBufferBytes);
        if (data.isEmpty()) {
            break;
        }
        consume(data);
    }
}

bool HttpExchange::parseHead()
{
    for (;;) {
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        // Every line of a head ends in CR LF. A bare line feed is not HTTP as this reads it (whether
        // it ends a line is where parsers disagree), and it is no reason to wait for more.
        const qsizetype headSoFar = end < 0 ? m_head.size() : end + 4;
        // Only line feeds before the head's end are checked; body bytes after CR LF CR LF may hold
        // anything.
        for (qsizetype at = m_head.indexOf('\n'); at >= 0 && at < headSoFar; at = m_head.indexOf('\n', at + 1)) {
            if (at == 0 || m_head.at(at - 1) != '\r') {
                finish(Outcome::Malformed, QStringLiteral("The server's answer is not HTTP."));
                return false;
            }
        }
        if (end < 0) {
            return false;
        }
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        const QByteArray rest = m_head.mid(end + 4);
        // Example: "HTTP/1.1 404 Not Found" splits into "HTTP/1.1", "404", ...; the status must be
        // exactly three digits and at least 100.
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool ok = false;
        const int status = statusLine.value(1).toInt(&ok);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !ok || statusLine.value(1).size() != 3 || status < 100) {
            finish(Outcome::Malformed, QStringLiteral("The server's answer is not HTTP."));
            return false;
        }
        if (status < 200) {
            // The interim answer's headers are dropped and the loop parses the bytes after it as a
            // new head.
            m_head = rest; // an interim answer ("100 Continue"): the real one follows
            continue;
        }
        m_status = status;
        std::optional<qint64> length;
        std::optional<QList<QByteArray>> transferCodings; // over every Transfer-Encoding line, in order
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // Headers are kept in the order sent, duplicates included; a line with no name before
            // a colon is skipped.
            m_headers.append({name, value});
            const QByteArray lower = name.toLower();
            if (lower == "transfer-encoding") {
                if (!transferCodings) {
                    transferCodings.emplace();
                }
                for (const QByteArray &coding : value.toLower().split(',')) {
                    if (!coding.trimmed().isEmpty()) {
                        transferCodings->append(coding.trimmed());
                    }
                }
            } else if (lower == "content-length") {
                const qint64 declared = value.toLongLong(&ok);
                // Repeated Content-Length headers pass only when they agree: 10 and 10 pass, 10
                // and 12 fail.
                if (!ok || declared < 0 || (length && *length != declared)) {
                    finish(Outcome::Malformed, QStringLiteral("The server's answer has no valid length."));
                    return false;
                }
                length = declared;
            }
        }
        // Only chunks are undone here. Any other transfer coding (gzip, then chunked) would hand on
        // a body still encoded, which nobody can tell whole from cut short: like a compressed
        // content encoding, it is no answer.
        if (transferCodings && *transferCodings != QList<QByteArray>{"chunked"}) {
            finish(Outcome::Malformed,
                   QStringLiteral("The server's answer is in an encoding that was not asked for."));
            return false;
        }
        // A chunked answer ignores any Content-Length it also declares.
        const bool chunked = transferCodings.has_value();
        m_headDone = true;
        m_head.clear();
        // 204 and 304 carry no body by rule; the status is already stored.
        if (!m_bodyWanted || status == 204 || status == 304) {
            finish(Outcome::Answered);
            return true;
        }
        if (chunked) {
            m_framing = Framing::Chunked;
        } else if (length) {
            // A declared length above the cap fails before any body byte is kept.
            if (*length > m_maxBody) {
                finish(Outcome::TooLarge);
                return true;
            }
            m_framing = Framing::Length;
            m_remaining = *length;
            if (m_remaining == 0) {
                finish(Outcome::Answered);
                return true;
            }
        } else {
            m_framing = Framing::UntilClose;
        }
        // Bytes that came in with the head are the first of the body.
        consume(rest);
        return true;
    }
}

void HttpExchange::consume(const QByteArray &data)
{
    qsizetype at = 0;
    while (!isFinished() && at < data.size()) {
        const qsizetype left = data.size() - at;
        switch (m_framing) {
        // Everything is kept; only the close, judged in onDisconnected, tells whether the body is
        // whole.
        case Framing::UntilClose:
            keep(data.constData() + at, left);
            return;
        case Framing::Length: {
            // Bytes past the declared length are never kept: the exchange finishes once
            // m_remaining reaches zero.
            const qsizetype n = qsizetype(std::min<qint64>(m_remaining, left));
            if (!keep(data.constData() + at, n)) {
                return;
            }
            m_remaining -= n;
            if (m_remaining == 0) {
                finish(Outcome::Answered);
            }
            return;
        }
        case Framing::Chunked:
            // Example: "5\r\nhello\r\n0\r\n\r\n": Size reads 5, Data keeps "hello", DataEnd takes
            // the empty line, Size reads 0, and the empty line in Trailer finishes the answer.
            if (m_chunkState == ChunkState::Data) {
                const qsizetype n = qsizetype(std::min<qint64>(m_remaining, left));
                if (!keep(data.constData() + at, n)) {
                    return;
                }
                at += n;
                m_remaining -= n;
                if (m_remaining == 0) {
                    m_chunkState = ChunkState::DataEnd;
                }
                break;
            }
            {
                // A line: a chunk's size, the end of its data, or a trailer.
                const qsizetype newline = data.indexOf('\n', at);
                const qsizetype end = newline < 0 ? data.size() : newline;
                // A line may span several reads; m_line gathers the pieces, and the length check
                // runs before the newline is seen, so a line that never ends still fails.
                m_line += data.mid(at, end - at);
                at = newline < 0 ? data.size() : newline + 1;
                if (m_line.size() > kMaxLine) {
                    finish(Outcome::Malformed, QStringLiteral("The server's answer has a broken chunk."));
                    return;
                }
                if (newline < 0) {
                    return;
                }
                // trimmed() also drops the CR before the line feed.
                const QByteArray line = std::exchange(m_line, {}).trimmed();
                if (m_chunkState == ChunkState::DataEnd) {
                    if (!line.isEmpty()) {
                        finish(Outcome::Malformed, QStringLiteral("The server's answer has a broken chunk."));
                        return;
                    }
                    m_chunkState = ChunkState::Size;
                } else if (m_chunkState == ChunkState::Size) {
                    bool ok = false;
                    const qsizetype extension = line.indexOf(';');
                    const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
                    // More than 15 hex digits could overflow qint64, so such sizes are refused
                    // unparsed; 15 digits reach at most 2^60 - 1. Empty digits fail the parse.
                    const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
                    if (!ok || size < 0) {
                        finish(Outcome::Malformed, QStringLiteral("The server's answer has a broken chunk."));
                        return;
                    }
                    m_remaining = size;
                    // A zero-size chunk starts the trailers, which are counted and otherwise
                    // dropped.
                    m_chunkState = size == 0 ? ChunkState::Trailer : ChunkState::Data;
                } else if (line.isEmpty()) {
                    finish(Outcome::Answered);
                    return;
                } else if (++m_trailerLines > kMaxTrailerLines) {
                    finish(Outcome::Malformed, QStringLiteral("The server's answer has no end."));
                    return;
                }
            }
            break;
        case Framing::None:
            return;
        }
    }
}

bool HttpExchange::keep(const char *data, qint64 size)
{
    // Example: with a cap of 100 and 90 bytes kept, a 20-byte piece fails as TooLarge and discards
    // the 90.
    if (m_body.size() + size > m_maxBody) {
        m_body.clear();
        finish(Outcome::TooLarge);
        return false;
    }
    // Under Length framing m_remaining is still the whole declared length here, since the first
    // keep runs before it is decreased.
    if (m_body.capacity() == 0) {
        // All the room the body may take, at once: pages are only resident once written, and a
        // body that grows by doubling would briefly hold two copies of itself.
        m_body.reserve(qsizetype(m_framing == Framing::Length ? m_remaining : m_maxBody));
    }
    m_body.append(data, qsizetype(size));
    return true;
}

void HttpExchange::onDisconnected()
{
    if (isFinished()) {
        return;
    }
    // Bytes still buffered may complete a length or chunked body before the close is judged.
    readAvailable(); // what arrived before the close still counts
    if (isFinished()) {
        return;
    }
    if (!m_connected) {
        finish(Outcome::CannotConnect, QStringLiteral("Could not connect to the server."));
    } else if (m_headDone && m_framing == Framing::UntilClose && endedInOrder()) {
        finish(Outcome::Answered);
    } else {
        finish(Outcome::ConnectionLost);
    }
}

void HttpExchange::onSocketError()
{
    if (isFinished()) {
        return;
    }
    const QAbstractSocket::SocketError error = m_socket->error();
    // A remote close after connecting goes through onDisconnected so the orderly-end checks run;
    // every other error finishes at once.
    if (error == QAbstractSocket::RemoteHostClosedError && m_connected) {
        // Qt reports the server's close_notify as the remote host closing, in words of its own;
        // a TCP connection that ends beneath the TLS stream is reported in the TCP socket's.
        if (m_tls && m_socket->errorString() == QSslSocket::tr("The TLS/SSL connection has been closed")) {
            m_tlsClosed = true;
        }
        onDisconnected();
        return;
    }
    // The detail is the error's enum name, such as "HostNotFoundError".
    finish(m_connected ? Outcome::ConnectionLost : Outcome::CannotConnect, errorName(error));
}

bool HttpExchange::endedInOrder() const
{
    if (m_tls) {
        return m_tlsClosed;
    }
#ifdef Q_OS_LINUX
    // Qt reads a reset as the end of the stream. The connection itself knows: after the server's
    // FIN it waits for our close; after a reset it is closed already.
    tcp_info info{};
    socklen_t size = sizeof info;
    // Without the duplicate descriptor, or if the kernel call fails, the end counts as not
    // orderly.
    if (m_endWatch < 0 || ::getsockopt(m_endWatch, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) {
        return false;
    }
    return info.tcpi_state == TCP_CLOSE_WAIT;
#else
    // Elsewhere a plain TCP close is taken as an orderly end.
    return true;
#endif
}

void HttpExchange::releaseEndWatch()
{
#ifdef Q_OS_LINUX
    // std::exchange stores -1 before the close, so a second call closes nothing.
    if (m_endWatch >= 0) {
        ::close(std::exchange(m_endWatch, -1));
    }
#endif
}

void HttpExchange::finish(Outcome outcome, QString detail)
{
    if (isFinished()) {
        return;
    }
    // The first finish wins: later calls return at the check above, so the first outcome is the
    // one reported.
    m_outcome = outcome;
    m_detail = std::move(detail);
    releaseEndWatch();
    // The socket is cut off and aborted but stays this object's child, deleted with it.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // From the event loop: whoever waits may end everything, this object included.
    QMetaObject::invokeMethod(this, &HttpExchange::finished, Qt::QueuedConnection);
}

} // namespace brevilox
