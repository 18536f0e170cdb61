#include "firmwareimage.h"

#include "crc32.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace flashtool {

namespace {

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

} // namespace

quint32 versionFromDate(const QDate &date)
{
    return quint32(date.year() * 10000 + date.month() * 100 + date.day());
}

FirmwareImage loadFirmwareImage(const QString &path)
{
    FirmwareImage image;
    image.data = readWholeFile(path);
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
