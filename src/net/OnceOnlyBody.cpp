/*
 * Serves a fixed byte array from a position that only moves forward, so the body can be read
 * through once and never again.
 */
#include "net/OnceOnlyBody.h"

#include <algorithm>
#include <cstring>

namespace brevilox {

OnceOnlyBody::OnceOnlyBody(QByteArray data, QObject *parent) : QIODevice(parent), m_data(std::move(data))
{
    open(QIODevice::ReadOnly);
}

qint64 OnceOnlyBody::bytesAvailable() const { return m_data.size() - m_position + QIODevice::bytesAvailable(); }

qint64 OnceOnlyBody::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, qint64(m_data.size()) - m_position);
    if (count <= 0) {
        // Past the end this reports -1 (end of data); a non-positive maxSize before the end
        // reports 0.
        return m_position >= m_data.size() ? -1 : 0;
    }
    std::memcpy(data, m_data.constData() + m_position, std::size_t(count));
    m_position += count;
    return count;
}

} // namespace brevilox
