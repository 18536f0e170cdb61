#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QtEndian>
#include <cstring>

class PictureBudget;
class QTimeZone;

// Readings of one measurement usually share their time stamp, and building a
// local-time QDateTime costs a time-zone conversion: one decode keeps the
// last one it built.
struct DateTimeCache
{
    qint64 julianDay = 0;
    quint32 msecs = 0;
    quint8 timeSpec = 0;
    qint32 offset = 0;
    bool filled = false;
    QDateTime value;
};

// A time zone named in a file, or an invalid zone when the id is anything
// but a zone of the system's database (see recordreader.cpp).
QTimeZone zoneFromFileId(const QString &id);

// What the readers of one decoding thread share.
struct DecodeContext
{
    DateTimeCache time;
    // Every picture is charged here, as it would take decoded, before it is
    // kept; none is kept without it.
    PictureBudget *pictureBudget = nullptr;
};

// Reads what RecordWriter writes, strictly: every length is checked against
// the bytes left before anything is allocated, and the first shortfall or
// malformed field puts the reader in a failed state in which every getter
// returns zero or null. Nested blocks are read in place, without copies.
class RecordReader
{
public:
    RecordReader(const char *begin, const char *end, DecodeContext *context);

    DecodeContext *context() const { return m_context; }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_pos == m_end; }
    qint64 remaining() const { return m_end - m_pos; }
    const char *position() const { return m_pos; }
    void fail();
    void skip(qint64 count);

    quint8 getUInt8()
    {
        const char *at;
        return take(1, &at) ? quint8(*at) : 0;
    }
    qint8 getInt8() { return qint8(getUInt8()); }
    bool getBool() { return getUInt8() != 0; } // QDataStream takes any non-zero byte as true
    quint32 getUInt32()
    {
        const char *at;
        return take(4, &at) ? qFromBigEndian<quint32>(at) : 0;
    }
    qint32 getInt32() { return qint32(getUInt32()); }
    qint64 getInt64()
    {
        const char *at;
        return take(8, &at) ? qFromBigEndian<qint64>(at) : 0;
    }
    double getDouble()
    {
        const quint64 bits = quint64(getInt64());
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    QString getString();
    // Leaves *target as it was when the reader fails.
    void readDateTime(QDateTime *target)
    {
        // The common case, inline: local or UTC time equal to the last one built.
        constexpr qint64 Size = 8 + 4 + 1;
        if (Q_LIKELY(m_ok && m_end - m_pos >= Size && m_context->time.filled)) {
            const quint8 timeSpec = quint8(m_pos[12]);
            if ((timeSpec == Qt::LocalTime || timeSpec == Qt::UTC) && timeSpec == m_context->time.timeSpec
                && qFromBigEndian<qint64>(m_pos) == m_context->time.julianDay
                && qFromBigEndian<quint32>(m_pos + 8) == m_context->time.msecs) {
                m_pos += Size;
                *target = m_context->time.value;
                return;
            }
        }
        readDateTimeFully(target);
    }

    // A list's element count; fails when the bytes left cannot hold that many
    // elements of at least minElementSize bytes each.
    int getCount(int minElementSize);
    // A length-prefixed block (a nested record), returned as a sub-reader
    // sharing this reader's context; a null block (0xFFFFFFFF) is empty.
    RecordReader getBlock()
    {
        const quint32 length = getUInt32();
        const char *at = m_pos;
        if (m_ok && length != 0xFFFFFFFFu)
            take(length, &at);
        RecordReader block(at, m_ok ? m_pos : at, m_context);
        if (!m_ok)
            block.fail();
        return block;
    }

private:
    bool take(qint64 count, const char **at)
    {
        if (Q_UNLIKELY(!m_ok || count < 0 || count > m_end - m_pos)) {
            fail();
            return false;
        }
        *at = m_pos;
        m_pos += count;
        return true;
    }
    void readDateTimeFully(QDateTime *target);
    const QDateTime &cachedDateTime(qint64 julianDay, quint32 msecs, quint8 timeSpec, qint32 offset);
    QTimeZone getTimeZone();

    const char *m_pos;
    const char *m_end;
    DecodeContext *m_context;
    bool m_ok = true;
};
