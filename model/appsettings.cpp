#include "appsettings.h"

#include "atomicfile.h"
#include "modellogging.h"
#include "pngextent.h"
#include "regularfile.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QtEndian>

namespace {

constexpr int kStreamVersion = 18; // QDataStream::Qt_5_12, the format of existing files
constexpr quint32 kNullLength = 0xffffffff; // null QString / QByteArray
// Largest logo accepted when decoding (bytes of the 32-bit image): a few
// hundred bytes of PNG can claim a picture of gigabytes.
constexpr qint64 kMaxLogoImageBytes = 256LL * 1024 * 1024;

// Qt grows a string or byte array in 1 MiB steps while it reads, so a forged
// length costs memory before the stream notices the data is missing. Check
// the declared length against what is really there first.
bool declaredLengthIsPresent(QDataStream &in)
{
    QIODevice *device = in.device();
    const QByteArray head = device->peek(sizeof(quint32));
    if (head.size() < int(sizeof(quint32)))
        return true; // the read itself fails on the missing length
    const quint32 length = qFromBigEndian<quint32>(head.constData());
    return length == kNullLength || length <= device->bytesAvailable() - qint64(sizeof(quint32));
}

template <typename T> bool readSized(QDataStream &in, T *out)
{
    *out = T();
    if (in.status() != QDataStream::Ok)
        return false;
    if (!declaredLengthIsPresent(in)) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    in >> *out;
    return in.status() == QDataStream::Ok;
}

bool readInt(QDataStream &in, int *out)
{
    *out = 0;
    if (in.status() != QDataStream::Ok)
        return false;
    qint32 value = 0;
    in >> value;
    *out = value;
    return in.status() == QDataStream::Ok;
}

// A well-formed PNG at `start` too large to decode is stepped over, so that
// the fields after it are read; false when its end cannot be found.
bool skipPng(QIODevice *device, qint64 start, const QSize &size)
{
    if (!device->seek(start))
        return false;
    const QByteArray rest = device->peek(device->bytesAvailable());
    const PngExtent extent = pngExtent(rest.constData(), rest.size());
    if (extent.length == 0)
        return false;
    qCWarning(lcModel) << "settings: logo of" << size.width() << "x" << size.height() << "pixels left out";
    return device->seek(start + extent.length);
}

// Same layout as Qt's own QPixmap reader (marker, then PNG), but only PNG is
// accepted (Qt would hand the bytes to every image plugin it finds) and the
// picture's size is checked before it is decoded.
bool readPixmap(QDataStream &in, QPixmap *out)
{
    *out = QPixmap();
    if (in.status() != QDataStream::Ok)
        return false;
    qint32 marker = 0;
    in >> marker;
    if (in.status() != QDataStream::Ok)
        return false;
    if (marker == 0)
        return true;

    const qint64 start = in.device()->pos();
    QImageReader reader(in.device(), "png");
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    const bool tooLarge = size.isValid() && qint64(size.width()) * size.height() * 4 > kMaxLogoImageBytes;
    if (tooLarge && skipPng(in.device(), start, size))
        return true;
    if (!size.isValid() || tooLarge) {
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    *out = QPixmap::fromImage(image);
    return true;
}

} // namespace

QByteArray encodeSettingsBlob(const AppSettings &settings)
{
    QByteArray blob;
    QDataStream out(&blob, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << settings.pdfLogo << settings.tester << settings.company << settings.dataDir
        << qint32(settings.pdfChart) << qint32(settings.language) << qint32(settings.pdfPicture);
    return blob;
}

bool decodeSettingsBlob(const QByteArray &blob, AppSettings *settings)
{
    QDataStream in(blob);
    in.setVersion(kStreamVersion);
    // Each reader gives its failure value once the stream has failed, so the
    // fields after a bad one are not filled from misaligned bytes.
    readPixmap(in, &settings->pdfLogo);
    readSized(in, &settings->tester);
    readSized(in, &settings->company);
    readSized(in, &settings->dataDir);
    readInt(in, &settings->pdfChart);
    readInt(in, &settings->language);
    readInt(in, &settings->pdfPicture);
    return in.status() == QDataStream::Ok;
}

int defaultLanguage(const QLocale &systemLocale)
{
    return systemLocale.language() == QLocale::Chinese ? SettingsLanguage::Chinese
                                                       : SettingsLanguage::English;
}

AppSettings startupDefaults(const QLocale &systemLocale)
{
    AppSettings settings;
    settings.language = defaultLanguage(systemLocale);
    return settings;
}

AppSettings mainWindowDefaults(const QString &programDir, const QLocale &systemLocale)
{
    AppSettings settings;
    settings.tester = QStringLiteral("tester");
    settings.company = QStringLiteral("company");
    QString dir = programDir;
    if (dir.endsWith(QLatin1Char('/')))
        dir.chop(1); // the root folder
    settings.dataDir = dir + QStringLiteral("/data/");
    settings.pdfChart = 3;
    settings.language = defaultLanguage(systemLocale);
    settings.pdfPicture = 0;
    return settings;
}

ConfigFileResult loadConfigFile(const QString &path, AppSettings *settings)
{
    if (!QFile::exists(path))
        return ConfigFileResult::NoSettings;
    QFile file;
    if (!openRegularFile(&file, path)) // a FIFO would block the start for ever
        return ConfigFileResult::Unusable;
    if (file.size() == 0)
        return ConfigFileResult::NoSettings;
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    QByteArray blob;
    if (!readSized(in, &blob))
        return ConfigFileResult::Unusable;
    if (blob.isEmpty())
        return ConfigFileResult::NoSettings;
    AppSettings decoded;
    if (!decodeSettingsBlob(blob, &decoded))
        return ConfigFileResult::Unusable;
    *settings = decoded;
    return ConfigFileResult::Applied;
}

bool readConfigFile(const QString &path, AppSettings *settings)
{
    return loadConfigFile(path, settings) == ConfigFileResult::Applied;
}

bool writeConfigFile(const QString &path, const QByteArray &blob, QString *errorText)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << blob;
    return writeFileAtomically(path, bytes, errorText);
}
