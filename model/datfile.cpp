/*
 * Turns archive lists into .dat bytes and back, and reads or saves them as files. Both directions
 * use the picture memory budget derived from the byte count. decodeDat hands a budget to the list
 * decoder and tells an overrun apart from damaged bytes. saveDatFile encodes first, measures the
 * pictures against the same budget and writes nothing the reader would refuse. The boolean
 * wrappers only collapse the result enums.
 */
#include "datfile.h"

#include "archivelistdecoder.h"
#include "atomicfile.h"
#include "picturebudget.h"
#include "recordstreams.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <limits>
#include <new>

namespace {

// The limit sits 1024 bytes short of the largest int, the size a byte array can index.
constexpr qint64 MaxDatFileSize = std::numeric_limits<int>::max() - 1024;

// Room for the usual file in one allocation: readings without text and
// names of a few characters. Pictures and longer texts grow the buffer.
qint64 typicalDatSize(const QList<Archive_T> &archives)
{
    using namespace RecordStreams;
    // The 4 bytes of the 32-bit archive count that precedes the records.
    qint64 size = 4;
    for (const Archive_T &archive : archives) {
        // Counts 2 bytes per QString unit of the name, so an archive named "A1" adds BlockPrefix +
        // MinArchiveSize + 4.
        size += BlockPrefix + MinArchiveSize + 2 * archive.name.size();
        for (const Measurement_T &measurement : archive.measurements)
            size += BlockPrefix + MinMeasurementSize + 2 * measurement.name.size()
                + qint64(measurement.readings.size()) * (BlockPrefix + MinReadingSize);
    }
    return size;
}

struct EncodedArchives
{
    QByteArray bytes;
    qint64 pictureMemory = 0;
};

EncodedArchives encodeArchives(const QList<Archive_T> &archives)
{
    // The estimate plus 1024 bytes of slack is capped at 1 GiB, which keeps the int conversion
    // from overflowing.
    RecordWriter writer(int(qMin(typicalDatSize(archives) + 1024, qint64(1) << 30)));
    RecordStreams::writeArchiveList(writer, archives);
    EncodedArchives encoded;
    // The writer's picture memory travels with the bytes, so saveDatFile can check it without
    // decoding.
    encoded.pictureMemory = writer.pictureMemory();
    encoded.bytes = writer.take();
    return encoded;
}

// What a file system takes as one name (NAME_MAX).
constexpr int MaxFileNameBytes = 255;

// `name` as part of a file name: no folder separators or control characters,
// and at most `maxBytes` bytes.
QString fileNameSafe(const QString &name, int maxBytes)
{
    QString safe = cutToFileNameBytes(name, maxBytes);
    for (QChar &c : safe) {
        // Each replaced character is one ASCII byte, like '_', so the byte length the cut ensured
        // does not change.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return safe;
}

} // namespace

QByteArray encodeDatFile(const QList<Archive_T> &archives)
{
    return encodeArchives(archives).bytes;
}

DatReadResult decodeDat(const QByteArray &bytes, QList<Archive_T> *archives)
{
    // The budget follows the byte count alone; saveDatFile applies the same rule to the encoded
    // size before writing.
    PictureBudget budget(pictureMemoryBudget(bytes.size()));
    if (decodeArchiveList(bytes.constData(), bytes.constData() + bytes.size(), archives, &budget))
        return DatReadResult::Ok;
    // A false result with the budget intact means the bytes themselves did not decode.
    return budget.exceeded() ? DatReadResult::PicturesTooLarge : DatReadResult::Corrupt;
}

bool decodeDatFile(const QByteArray &bytes, QList<Archive_T> *archives)
{
    return decodeDat(bytes, archives) == DatReadResult::Ok;
}

DatReadResult readDatFile(const QString &path, QList<Archive_T> *archives)
{
    // A device or a FIFO would block the reader or never end.
    if (!QFileInfo(path).isFile())
        return DatReadResult::CannotOpen;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return DatReadResult::CannotOpen;
    // Nothing this program writes comes near that; a byte array could not hold it.
    if (file.size() > MaxDatFileSize)
        return DatReadResult::Corrupt;
    const QByteArray bytes = file.readAll();
    // A read that fails part way counts as CannotOpen, so a partial buffer is never decoded.
    if (file.error() != QFileDevice::NoError)
        return DatReadResult::CannotOpen;
    return decodeDat(bytes, archives);
}

DatWriteResult saveDatFile(const QString &path, const QList<Archive_T> &archives, QString *errorText)
{
    // Fills errorText only when one was given and passes the result through.
    auto failed = [errorText](DatWriteResult result, const QString &why) {
        if (errorText)
            *errorText = why;
        return result;
    };
    EncodedArchives encoded;
    // Only encoding is guarded: a list too large for memory becomes Failed instead of escaping as
    // bad_alloc.
    try {
        encoded = encodeArchives(archives);
    } catch (const std::bad_alloc &) {
        return failed(DatWriteResult::Failed, QStringLiteral("the archives are too large to be saved"));
    }
    // Both sizes are shown as whole MiB by shifting right 20 bits, which rounds down: 5 MiB plus
    // any remainder shows as 5.
    if (encoded.pictureMemory > pictureMemoryBudget(encoded.bytes.size()))
        return failed(DatWriteResult::PicturesTooLarge,
            QStringLiteral("the pictures would need %1 MiB once opened, more than a file of %2 MiB may claim")
                .arg(encoded.pictureMemory >> 20)
                .arg(encoded.bytes.size() >> 20));
    QString why;
    if (!writeFileAtomically(path, encoded.bytes, &why))
        return failed(DatWriteResult::Failed, why);
    return DatWriteResult::Ok;
}

bool writeDatFile(const QString &path, const QList<Archive_T> &archives, QString *errorText)
{
    return saveDatFile(path, archives, errorText) == DatWriteResult::Ok;
}

QString proposedDatFileName(const QString &dataDir, const QString &firstArchiveName, const QDateTime &now)
{
    // The C locale keeps the digits in ASCII whatever language is active, so the tail's byte count
    // is fixed before the name is cut.
    const QString tail = QLatin1Char('_')
        + QLocale::c().toString(now, QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz")) + QStringLiteral(".dat");
    QString directory = dataDir;
    // An empty dataDir gives a bare name, resolved against the working directory.
    if (!directory.isEmpty() && !directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    // The tail is '_' + 23 characters + ".dat" = 28 bytes, which leaves 227 bytes for the archive
    // name.
    return directory + fileNameSafe(firstArchiveName, MaxFileNameBytes - QFile::encodeName(tail).size())
        + tail;
}
