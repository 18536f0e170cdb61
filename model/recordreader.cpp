#include "recordreader.h"

#include <QLocale>
#include <QTimeZone>
#include <QtEndian>
#include <cstring>

RecordReader::RecordReader(const char *begin, const char *end, DecodeContext *context)
    : m_pos(begin)
    , m_end(end)
    , m_context(context)
{ }

void RecordReader::fail()
{
    m_ok = false;
    m_pos = m_end;
}

void RecordReader::skip(qint64 count)
{
    const char *unused;
    take(count, &unused);
}

QString RecordReader::getString()
{
    const quint32 byteCount = getUInt32();
    if (!m_ok || byteCount == 0xFFFFFFFFu)
        return QString();
    if (byteCount == 0)
        return QString(QLatin1String(""));
    const char *at;
    if (byteCount % 2 != 0 || !take(byteCount, &at)) {
        fail();
        return QString();
    }
    const int units = int(byteCount / 2);
    QString text(units, Qt::Uninitialized);
    qFromBigEndian<quint16>(at, units, text.data());
    return text;
}

void RecordReader::readDateTimeFully(QDateTime *target)
{
    const qint64 julianDay = getInt64();
    const quint32 msecs = getUInt32();
    const quint8 timeSpec = getUInt8();
    if (!m_ok)
        return;
    switch (timeSpec) {
    case Qt::LocalTime:
    case Qt::UTC:
        *target = cachedDateTime(julianDay, msecs, timeSpec, 0);
        return;
    case Qt::OffsetFromUTC: {
        const qint32 offset = getInt32();
        if (m_ok)
            *target = cachedDateTime(julianDay, msecs, timeSpec, offset);
        return;
    }
    case Qt::TimeZone: {
        const QTimeZone zone = getTimeZone();
        if (m_ok)
            *target = QDateTime(
                QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(int(msecs)), zone);
        return;
    }
    default:
        fail();
    }
}

const QDateTime &RecordReader::cachedDateTime(qint64 julianDay, quint32 msecs, quint8 timeSpec, qint32 offset)
{
    DateTimeCache &c = m_context->time;
    if (!c.filled || c.julianDay != julianDay || c.msecs != msecs || c.timeSpec != timeSpec || c.offset != offset) {
        c.value = QDateTime(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(int(msecs)),
            Qt::TimeSpec(timeSpec), offset);
        c.julianDay = julianDay;
        c.msecs = msecs;
        c.timeSpec = timeSpec;
        c.offset = offset;
        c.filled = true;
    }
    return c.value;
}

// The zone as QDataStream version 18 reads it: an IANA id, or for a zone
// made from a bare offset the marker "OffsetFromUtc" and the zone's fields.
QTimeZone RecordReader::getTimeZone()
{
    QString id = getString();
    if (id != QLatin1String("OffsetFromUtc"))
        return m_ok ? QTimeZone(id.toUtf8()) : QTimeZone();
    id = getString();
    const qint32 offset = getInt32();
    const QString name = getString();
    const QString abbreviation = getString();
    const qint32 country = getInt32();
    const QString comment = getString();
    if (!m_ok)
        return QTimeZone();
    QTimeZone zone(id.toUtf8());
    if (!zone.isValid())
        zone = QTimeZone(id.toUtf8(), offset, name, abbreviation, QLocale::Country(country), comment);
    return zone;
}

int RecordReader::getCount(int minElementSize)
{
    const quint32 count = getUInt32();
    if (m_ok && count > quint64(remaining()) / quint64(minElementSize))
        fail();
    return m_ok ? int(count) : 0;
}
