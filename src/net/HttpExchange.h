#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include <optional>

class QAbstractSocket;

namespace brevilox {

// One HTTP/1.1 request and its answer over a connection of its own (plain TCP, or TLS verified
// against the system's certificates), through the proxy the environment names (EnvironmentProxy),
// read in the thread that owns the object. Qt's network access
// manager reads answers on a thread of its own into buffers that nothing here can bound (an endless
// answer grows there at loopback speed until an abort reaches it) and resends a request whose
// connection closed before an answer; this reads through a socket buffer of kReadBufferBytes,
// counts the body as it is decoded (chunked, declared or to the connection's end) and never sends
// anything twice. finished() is emitted once, when the exchange ended in any way.
class HttpExchange final : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Answered, CannotConnect, ConnectionLost, TooLarge, Malformed, Aborted, Other };
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;

    // `maxBodyBytes`: the most body kept; one byte more ends the exchange as tooLarge, and so does a
    // larger declared length, before any of the body is read. Without `bodyWanted`, the exchange
    // ends answered as soon as the status and headers are in.
    HttpExchange(QByteArray method, const QNetworkRequest &request, std::optional<QByteArray> body,
                 qint64 maxBodyBytes, bool bodyWanted, QObject *parent = nullptr);
    ~HttpExchange() override;

    void start();
    // Ends a running exchange as `outcome`. finished() always comes from the event loop.
    void abort(Outcome outcome = Outcome::Aborted);

    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::Running; }
    int status() const { return m_status; }
    const QList<QNetworkReply::RawHeaderPair> &headers() const { return m_headers; }
    QByteArray takeBody() { return std::move(m_body); }
    // What went wrong, in words that never quote the address.
    QString detail() const { return m_detail; }

signals:
    void finished();

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkState { Size, Data, DataEnd, Trailer };

    void connectSignals();
    void sendRequest();
    void readAvailable();
    bool parseHead(); // false: not complete yet (or failed)
    void consume(const QByteArray &data);
    void onDisconnected();
    void onSocketError();
    void finish(Outcome outcome, QString detail = {});
    bool keep(const char *data, qint64 size);
    // Whether the connection that just ended ended as the server meant it to: over TLS, with its
    // closing alert; over TCP, with a FIN rather than a reset.
    bool endedInOrder() const;
    void releaseEndWatch();

    QByteArray m_method;
    QNetworkRequest m_request;
    std::optional<QByteArray> m_requestBody;
    qint64 m_maxBody;
    bool m_bodyWanted;

    QAbstractSocket *m_socket = nullptr;
    // Plain http through an HTTP proxy: the connection is to the proxy, and the request names the
    // whole address.
    std::optional<QNetworkProxy> m_forwardingProxy;
    bool m_connected = false;
    bool m_tls = false;
    bool m_tlsClosed = false; // the server's close_notify came
    // A second descriptor of the TCP connection, so that its state can still be read once the
    // socket has closed its own (a reset and a FIN both read as the end of the stream).
    int m_endWatch = -1;
    Outcome m_outcome = Outcome::Running;
    QString m_detail;

    QByteArray m_head;
    bool m_headDone = false;
    int m_status = 0;
    QList<QNetworkReply::RawHeaderPair> m_headers;
    Framing m_framing = Framing::None;
    qint64 m_remaining = 0; // of the declared length, or of the current chunk
    ChunkState m_chunkState = ChunkState::Size;
    int m_trailerLines = 0;
    QByteArray m_line;
    QByteArray m_body;
};

} // namespace brevilox
