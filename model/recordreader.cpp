#include "recordreader.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <QtEndian>
#include <algorithm>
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
    if (!c.filled || c.julianDay != julianDay || c.msecs != msecs || c.timeSpec != timeSpec
        || c.offset != offset) {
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

namespace {

bool isZoneNameCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '/' || u == '_'
        || u == '-' || u == '+';
}

} // namespace

// Qt opens /usr/share/zoneinfo/<id> as given: an id from a file could name
// any path ("../../dev/ptmx" blocks the reader for ever). An id becomes a
// zone only when it is a plain zone name naming a regular file of the zone
// database; link names such as US/Eastern are such files too. The empty id
// is the system's zone (/etc/localtime), as Qt reads it.
QTimeZone zoneFromFileId(const QString &id)
{
    static const char *const databases[] = { "/usr/share/zoneinfo/", "/usr/lib/zoneinfo/" };
    if (id.isEmpty())
        return QTimeZone(QByteArray());
    const bool plain
        = !id.startsWith(QLatin1Char('/')) && std::all_of(id.cbegin(), id.cend(), isZoneNameCharacter);
    if (!plain)
        return QTimeZone();
    for (const char *database : databases) {
        if (QFileInfo(QLatin1String(database) + id).isFile())
            return QTimeZone(id.toUtf8());
    }
    return QTimeZone();
}

// The zone as QDataStream version 18 reads it: an IANA id, or for a zone
// made from a bare offset the marker "OffsetFromUtc" and the zone's fields.
QTimeZone RecordReader::getTimeZone()
{
    QString id = getString();
    if (id != QLatin1String("OffsetFromUtc"))
        return m_ok ? zoneFromFileId(id) : QTimeZone();
    id = getString();
    const qint32 offset = getInt32();
    const QString name = getString();
    const QString abbreviation = getString();
    const qint32 country = getInt32();
    const QString comment = getString();
    if (!m_ok)
        return QTimeZone();
    QTimeZone zone = zoneFromFileId(id);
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
