#pragma once

#include <QByteArray>
#include <QIODevice>

namespace brevilox {

// A request body that can be read once and never rewound. Qt resends a request whose connection
// closed before an answer came, even when the server had already read it; it can only do that by
// rewinding the body, so a body that refuses to rewind turns that resend into an error
// (ContentReSendError) and the request goes out at most once.
class OnceOnlyBody final : public QIODevice {
public:
    explicit OnceOnlyBody(QByteArray data, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;
    qint64 size() const override { return m_data.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_position = 0;
};

} // namespace brevilox
