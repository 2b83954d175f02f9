/*
 * Runs the scripted loopback HTTP server. Each accepted socket gets a byte buffer in m_buffers.
 * onReadyRead cuts complete requests out of that buffer, records them and emits requestReceived.
 * nextResponse then picks the scripted answer, which answer either writes whole (at once or after
 * a delay) or hands to stream to send chunk by chunk on a timer. m_buffers is also the set of open
 * connections: a socket's entry goes when it disconnects, and the destructor aborts whatever is
 * left.
 */
#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace brevilox::test {
namespace {

// Codes not listed get the generic phrase, so the status line stays well formed, e.g. 418 gives
// "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
    // Port 0 lets the system choose a free port; baseUrl and port read the chosen one back through
    // serverPort.
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Sockets die with the listening server and announce it: stop listening to them first.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    m_buffers.clear();
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

quint16 LoopbackHttpServer::port() const { return m_server.serverPort(); }

void LoopbackHttpServer::enqueue(const QByteArray &path, Response response)
{
    m_queued[path].push_back(std::move(response));
}

void LoopbackHttpServer::setDefault(const QByteArray &path, Response response)
{
    m_defaults.insert(path, std::move(response));
}

bool LoopbackHttpServer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Polls the event loop in slices of at most 20 ms, so sockets are served while waiting; the
    // result is false only if fewer than count requests arrived before the deadline.
    while (m_requests.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return m_requests.size() >= count;
}

int LoopbackHttpServer::openConnections() const { return static_cast<int>(m_buffers.size()); }

void LoopbackHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The empty entry makes the socket count as open at once, before it sends a byte.
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // deleteLater rather than delete, because the socket is still emitting the signal that
            // runs this lambda.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        // Without the blank line that ends the headers, the partial bytes stay in the buffer until
        // the next readyRead.
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        // Splitting on '\n' leaves a '\r' at each line end; the trimmed() calls below remove it.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            // Lines without a name before the colon are skipped; a repeated header name keeps its
            // last value.
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
        }
        // A missing or non-numeric Content-Length reads as 0, so the body is empty.
        const qsizetype length = request.header("content-length").toLongLong();
        // For example, with the headers ending at index 40, the terminator takes bytes 40 to 43
        // and the body starts at 44; a length of 5 needs 49 buffered bytes.
        if (buffer.size() < headerEnd + 4 + length) {
            return; // the body is still coming
        }
        request.body = buffer.mid(headerEnd + 4, length);
        // Dropping the consumed bytes lets the loop parse a second request already waiting in the
        // same buffer.
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        // nextResponse runs after the signal, so a slot connected directly to it can still enqueue
        // the answer this very request gets.
        emit requestReceived();
        answer(socket, nextResponse(request.path));
    }
}

LoopbackHttpServer::Response LoopbackHttpServer::nextResponse(const QByteArray &path)
{
    // The path must match exactly, query included; queued answers are used front first before any
    // default.
    auto queued = m_queued.find(path);
    if (queued != m_queued.end() && !queued->empty()) {
        Response response = std::move(queued->front());
        queued->pop_front();
        return response;
    }
    return m_defaults.value(path, m_default);
}

void LoopbackHttpServer::answer(QTcpSocket *socket, const Response &response)
{
    // A held request gets no bytes and its connection stays open, counted by openConnections until
    // the client closes it.
    if (response.hold) {
        return;
    }
    if (response.drop) {
        socket->abort();
        return;
    }
    // A non-empty chunk selects streaming; the body is then ignored.
    if (!response.chunk.isEmpty()) {
        stream(socket, response);
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
    }
    // A declared length above the real one cuts the answer short: body "{}" with declaredLength 10
    // announces 10 bytes, sends 2, then closes.
    const qint64 declared = response.declaredLength >= 0 ? response.declaredLength : response.body.size();
    out += "Content-Length: " + QByteArray::number(declared) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    // If the client goes away during a delay, the socket is deleted and the pointer turns null, so
    // the send does nothing.
    QPointer<QTcpSocket> target = socket;
    auto send = [target, out] {
        if (target) {
            target->write(out);
            target->disconnectFromHost();
        }
    };
    if (response.delayMs > 0) {
        QTimer::singleShot(response.delayMs, this, send);
    } else {
        send();
    }
}

void LoopbackHttpServer::stream(QTcpSocket *socket, const Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (response.declaredLength >= 0) {
        head += "Content-Length: " + QByteArray::number(response.declaredLength) + "\r\n";
    }
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    // Writes a chunk whenever the socket's own buffer is nearly drained, so the server's memory
    // stays small however much it sends.
    auto *pump = new QTimer(socket);
    pump->setInterval(response.chunkIntervalMs);
    QPointer<QTcpSocket> target = socket;
    const QByteArray chunk = response.chunk;
    const qint64 total = response.streamBytes;
    // The byte count lives in a shared pointer because the lambda's captures cannot be changed,
    // yet each tick must add to the same count.
    auto sent = std::make_shared<qint64>(0);
    const bool chunked = response.chunked;
    connect(pump, &QTimer::timeout, this, [this, target, pump, chunk, total, sent, chunked] {
        if (!target || target->state() != QAbstractSocket::ConnectedState) {
            pump->stop();
            return;
        }
        // Back-pressure: with a 1024-byte chunk, a tick is skipped while more than 4096 bytes are
        // still unsent.
        if (target->bytesToWrite() > 4 * chunk.size()) {
            return;
        }
        // With a 1024-byte chunk and 2500 bytes in all, the ticks send 1024, 1024 and 452 bytes; a
        // negative total always sends a whole chunk.
        const qint64 size = total < 0 ? chunk.size() : std::min<qint64>(chunk.size(), total - *sent);
        if (chunked) {
            target->write(QByteArray::number(size, 16) + "\r\n");
        }
        target->write(chunk.constData(), size);
        if (chunked) {
            target->write("\r\n");
        }
        *sent += size;
        // Only payload bytes are counted, not the chunked framing.
        m_streamed += size;
        if (total >= 0 && *sent >= total) {
            pump->stop();
            if (chunked) {
                target->write("0\r\n\r\n");
            }
            // disconnectFromHost sends the pending bytes, including the final zero-length frame,
            // before closing.
            target->disconnectFromHost();
        }
    });
    pump->start();
}

} // namespace brevilox::test
