/*
 * Reads an image file whole and describes it for the upgrade window. It classifies the file as
 * binary, plain text or Intel HEX, makes a version number from the metadata-change date, and
 * computes the length and a CRC-32 from a start of 0. The info lines are built in display order,
 * with the path first. An unreadable file gives empty data, which reports Binary and length 0.
 */
#include "firmwareimage.h"

#include "crc32.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

namespace flashtool {

namespace {

// Translates in the window's context, so these strings share its translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("DFUMain", text);
}

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool isTextControl(quint8 byte)
{
    return byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
}

bool looksLikeText(const QByteArray &data)
{
    for (const char c : data) {
        const quint8 byte = quint8(c);
        // Any control byte other than tab, newline, carriage return or form feed, or a DEL byte,
        // marks the data as binary.
        if ((byte < 0x20 && !isTextControl(byte)) || byte == 0x7F)
            return false;
    }
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    // remainingChars catches a multi-byte sequence that is cut off at the end of the data.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// A record: a colon, then byte count, address, type, data and checksum as hex digit pairs.
bool isIntelHexRecord(const QByteArray &line)
{
    // At least five pairs, which is the byte count, two address bytes, type and checksum of a
    // record with no data.
    static const QRegularExpression record(QStringLiteral("^:([0-9A-Fa-f]{2}){5,}\\s*$"));
    return record.match(QString::fromLatin1(line)).hasMatch();
}

bool looksLikeIntelHex(const QByteArray &data)
{
    bool anyRecord = false;
    for (const QByteArray &line : data.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        if (!isIntelHexRecord(line))
            return false;
        anyRecord = true;
    }
    // Text made only of blank lines counts as plain text, not Intel HEX.
    return anyRecord;
}

} // namespace

ImageContent classifyImage(const QByteArray &data)
{
    if (data.isEmpty() || !looksLikeText(data))
        return ImageContent::Binary;
    return looksLikeIntelHex(data) ? ImageContent::IntelHex : ImageContent::Text;
}

quint32 versionFromDate(const QDate &date)
{
    // Year times 10000 plus month times 100 plus day, so the decimal digits read as year, month,
    // day.
    return quint32(date.year() * 10000 + date.month() * 100 + date.day());
}

FirmwareImage loadFirmwareImage(const QString &path)
{
    FirmwareImage image;
    image.data = readWholeFile(path);
    image.content = classifyImage(image.data);
    image.infoLines << tr("fileName ") + path;

    const QFileInfo info(path);
    if (info.exists()) {
        // The metadata-change time (st_ctime) is what the instrument gets as the version date.
        const QDateTime changed = info.metadataChangeTime().toLocalTime();
        image.infoLines << QStringLiteral("creat time ")
                + changed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        image.version = versionFromDate(changed.date());
        image.infoLines << tr("version %1").arg(*image.version);
    }

    image.infoLines << tr("len %1 Bytes").arg(image.data.size());
    image.crc = calcCrc32(0, image.data.constData(), quint32(image.data.size()));
    image.infoLines << tr("CRC 0x") + QString::number(image.crc, 16).toUpper();
    return image;
}

} // namespace flashtool
