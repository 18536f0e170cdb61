#include "datfile.h"

#include "archivelistdecoder.h"
#include "recordstreams.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <limits>
#include <new>

namespace {

constexpr qint64 MaxDatFileSize = std::numeric_limits<int>::max() - 1024;

// Room for the usual file in one allocation: readings without text and
// names of a few characters. Pictures and longer texts grow the buffer.
qint64 typicalDatSize(const QList<Archive_T> &archives)
{
    using namespace RecordStreams;
    qint64 size = 4;
    for (const Archive_T &archive : archives) {
        size += BlockPrefix + MinArchiveSize + 2 * archive.name.size();
        for (const Measurement_T &measurement : archive.measurements)
            size += BlockPrefix + MinMeasurementSize + 2 * measurement.name.size()
                + qint64(measurement.readings.size()) * (BlockPrefix + MinReadingSize);
    }
    return size;
}

} // namespace

QByteArray encodeDatFile(const QList<Archive_T> &archives)
{
    RecordWriter writer(int(qMin(typicalDatSize(archives) + 1024, qint64(1) << 30)));
    RecordStreams::writeArchiveList(writer, archives);
    return writer.take();
}

bool decodeDatFile(const QByteArray &bytes, QList<Archive_T> *archives)
{
    return decodeArchiveList(bytes.constData(), bytes.constData() + bytes.size(), archives);
}

DatReadResult readDatFile(const QString &path, QList<Archive_T> *archives)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatReadResult::CannotOpen;
    // Nothing this program writes comes near that; a byte array could not hold it.
    if (file.size() > MaxDatFileSize)
        return DatReadResult::Corrupt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return DatReadResult::CannotOpen;
    return decodeDatFile(bytes, archives) ? DatReadResult::Ok : DatReadResult::Corrupt;
}

bool writeDatFile(const QString &path, const QList<Archive_T> &archives, QString *errorText)
{
    auto failed = [errorText](const QString &why) {
        if (errorText)
            *errorText = why;
        return false;
    };
    QByteArray bytes;
    try {
        bytes = encodeDatFile(archives);
    } catch (const std::bad_alloc &) {
        return failed(QStringLiteral("the archives are too large to be saved"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // commit() misses an error of the final flush (a full disk, a file size
    // limit) and would put the cut-off file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    if (!file.commit())
        return failed(file.errorString());
    return true;
}

QString proposedDatFileName(const QString &dataDir, const QString &firstArchiveName, const QDateTime &now)
{
    QString name = firstArchiveName;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString directory = dataDir;
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory + name + QLatin1Char('_')
        + QLocale::c().toString(now, QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz")) + QStringLiteral(".dat");
}
