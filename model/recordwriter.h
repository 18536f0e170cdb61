#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <limits>

class QTimeZone;

// Writes the field kinds of the record formats big-endian, byte for byte as
// QDataStream version 18 with double precision does, into one growing buffer.
// Nested records go into length-prefixed blocks patched in place, so a whole
// file is built without a stream or a temporary array per record.
class RecordWriter
{
public:
    explicit RecordWriter(int initialCapacity = 256);

    void putUInt8(quint8 value) { *grow(1) = char(value); }
    void putBool(bool value) { putUInt8(value ? 1 : 0); }
    void putUInt32(quint32 value) { qToBigEndian(value, grow(4)); }
    void putInt32(qint32 value) { putUInt32(quint32(value)); }
    void putInt64(qint64 value) { qToBigEndian(value, grow(8)); }
    void putDouble(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        qToBigEndian(bits, grow(8));
    }
    void putString(const QString &text);
    void putDateTime(const QDateTime &dateTime);
    void putRaw(const char *data, int size);

    // Reserves a 32-bit length; endBlock() fills it with the size of what was
    // written since, as QDataStream writes a QByteArray.
    int beginBlock();
    void endBlock(int blockStart);

    int size() const { return m_size; }
    QByteArray take();

    // The decoded size of the pictures written, as decoders charge it to
    // their budget (picturebudget.h).
    void countPictureMemory(qint64 bytes)
    {
        m_pictureMemory = bytes > kMaxMemory - m_pictureMemory ? kMaxMemory : m_pictureMemory + bytes;
    }
    qint64 pictureMemory() const { return m_pictureMemory; }

private:
    char *grow(int count)
    {
        if (Q_UNLIKELY(count > m_capacity - m_size))
            reserveMore(count);
        char *at = m_data + m_size;
        m_size += count;
        return at;
    }
    void reserveMore(int count);
    void putTimeZone(const QTimeZone &zone);

    QByteArray m_buffer;
    char *m_data = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    qint64 m_pictureMemory = 0;
    static constexpr qint64 kMaxMemory = std::numeric_limits<qint64>::max();
};
