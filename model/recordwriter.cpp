/*
 * Serializes record fields big-endian into one QByteArray that grows by doubling, with grow()
 * handing out the next write position. Callers wrap nested records in blocks whose 32-bit length
 * is patched in once the record is written, and take() ends the build and returns the bytes.
 */
#include "recordwriter.h"

#include <QDataStream>
#include <QTimeZone>
#include <QtEndian>
#include <cstring>
#include <limits>

// The buffer starts at 16 bytes or more and is left uninitialized; only the first m_size bytes are
// ever written.
RecordWriter::RecordWriter(int initialCapacity)
    : m_buffer(qMax(initialCapacity, 16), Qt::Uninitialized)
    , m_data(m_buffer.data())
    , m_capacity(m_buffer.size())
{ }

void RecordWriter::reserveMore(int count)
{
    const qint64 needed = qint64(m_size) + count;
    // Capacity at least doubles, so appends stay cheap: size 100, capacity 128 and count 50 give
    // 256.
    qint64 newCapacity = qMax(needed, qint64(m_capacity) * 2);
    newCapacity = qMin(newCapacity, qint64(std::numeric_limits<int>::max() - 64));
    // Even the largest allowed capacity cannot hold the bytes here, so the allocation failure is
    // raised.
    if (newCapacity < needed)
        qBadAlloc();
    m_buffer.resize(int(newCapacity));
    m_data = m_buffer.data();
    m_capacity = m_buffer.size();
}

void RecordWriter::putString(const QString &text)
{
    if (text.isNull()) {
        putUInt32(0xFFFFFFFFu);
        return;
    }
    const int units = text.size();
    // The length is in bytes, two per UTF-16 unit: "ab" is written as 4, then 0x0061 and 0x0062.
    putUInt32(quint32(units) * 2);
    qToBigEndian<quint16>(text.utf16(), units, grow(units * 2));
}

void RecordWriter::putDateTime(const QDateTime &dateTime)
{
    // An invalid date or time is written as QDataStream does: the null Julian
    // day and the null time (0xFFFFFFFF).
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    putInt64(date.toJulianDay());
    putUInt32(time.isValid() ? quint32(time.msecsSinceStartOfDay()) : 0xFFFFFFFFu);
    const Qt::TimeSpec timeSpec = dateTime.timeSpec();
    putUInt8(quint8(timeSpec));
    if (timeSpec == Qt::OffsetFromUTC)
        putInt32(dateTime.offsetFromUtc());
    else if (timeSpec == Qt::TimeZone)
        putTimeZone(dateTime.timeZone());
}

void RecordWriter::putTimeZone(const QTimeZone &zone)
{
    // QDataStream crashes on an invalid zone; write an id no system knows,
    // which reads back as an invalid zone (the marker later Qt versions use).
    if (!zone.isValid()) {
        putString(QStringLiteral("-No Time Zone Specified!"));
        return;
    }
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_12);
    stream << zone;
    putRaw(bytes.constData(), bytes.size());
}

void RecordWriter::putRaw(const char *data, int size)
{
    if (size > 0)
        std::memcpy(grow(size), data, size_t(size));
}

int RecordWriter::beginBlock()
{
    const int start = m_size;
    grow(4);
    return start;
}

void RecordWriter::endBlock(int blockStart)
{
    // An offset, not a pointer, is kept because grow() may move the buffer. Start 10 and size 34
    // write a length of 20.
    qToBigEndian(quint32(m_size - blockStart - 4), m_data + blockStart);
}

QByteArray RecordWriter::take()
{
    m_buffer.resize(m_size);
    m_data = nullptr;
    m_size = m_capacity = 0;
    return std::move(m_buffer);
}
