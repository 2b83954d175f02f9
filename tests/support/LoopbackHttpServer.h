#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <deque>

namespace brevilox::test {

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for testing backend clients over a
// real socket. It records every request and answers from a script: per path, queued answers are
// used in order, then the path's default, then the server's default (200 with "{}").
class LoopbackHttpServer final : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path; // with the query, as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };

    struct Response {
        int status = 200;
        QByteArray body = "{}";
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        int delayMs = 0;   // real time before answering
        bool hold = false; // never answer (for time-outs driven by a manual clock)
        bool drop = false; // close the connection without answering
        // Content-Length to declare instead of the body's own (a larger one cuts the answer short).
        qint64 declaredLength = -1;
        // After the status line, send `chunk` again and again: `streamBytes` in all (negative: until
        // the client goes away), one chunk every `chunkIntervalMs` (0: as fast as the client reads).
        // No Content-Length is declared unless declaredLength says so; `body` is not sent.
        QByteArray chunk{};
        qint64 streamBytes = 0;
        int chunkIntervalMs = 0;
        // Frame the streamed answer with Transfer-Encoding: chunked (one frame per `chunk`).
        bool chunked = false;

        static Response json(int status, const QByteArray &body) { return Response{status, body}; }
        static Response held() { Response r; r.hold = true; return r; }
        static Response dropped() { Response r; r.drop = true; return r; }
        static Response streamed(int status, QByteArray chunk, qint64 total, int intervalMs = 0)
        {
            Response r{status, {}};
            r.chunk = std::move(chunk);
            r.streamBytes = total;
            r.chunkIntervalMs = intervalMs;
            return r;
        }
    };

    explicit LoopbackHttpServer(QObject *parent = nullptr);
    ~LoopbackHttpServer() override;

    QUrl baseUrl() const;
    quint16 port() const;

    void enqueue(const QByteArray &path, Response response);
    void setDefault(const QByteArray &path, Response response);
    void setDefault(Response response) { m_default = std::move(response); }

    const QList<Request> &requests() const { return m_requests; }
    // Waits (running the event loop, bounded) until `count` requests have arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);
    // How many connections are still open (held answers included).
    int openConnections() const;
    // Bytes of streamed answers written to sockets so far.
    qint64 streamedBytes() const { return m_streamed; }

signals:
    void requestReceived();

private:

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    Response nextResponse(const QByteArray &path);
    void answer(QTcpSocket *socket, const Response &response);
    void stream(QTcpSocket *socket, const Response &response);

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QByteArray, std::deque<Response>> m_queued;
    QHash<QByteArray, Response> m_defaults;
    Response m_default;
    QList<Request> m_requests;
    qint64 m_streamed = 0;
};

} // namespace brevilox::test
