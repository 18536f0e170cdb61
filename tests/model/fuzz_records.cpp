// Feeds arbitrary bytes to every decoder of the record formats. Besides not
// crashing, hanging or over-allocating, whatever decodes must come out of a
// second encode/decode cycle unchanged. Inputs may be large enough to hold
// picture bombs (scripts/fuzz.sh allows a megabyte): the pictures' budget is
// lowered to 64 MiB, so that a picture it admits stays well inside the
// fuzzer's memory limit.

#include "datfile.h"
#include "picturebudget.h"
#include "recordcodec.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

// libpng's complaints about broken pictures would only slow the run down.
static void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) { }

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(dropMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    setPictureMemoryFloor(qint64(64) << 20);
    return 0;
}

template <typename Record>
static void checkStable(const QByteArray &bytes, bool (*decode)(const QByteArray &, Record *),
    QByteArray (*encode)(const Record &))
{
    Record first(Qt::Uninitialized);
    if (!decode(bytes, &first))
        return;
    const QByteArray once = encode(first);
    Record second(Qt::Uninitialized);
    if (!decode(once, &second) || encode(second) != once)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    checkStable<MeasureData_T>(bytes, decodeReading, encodeReading);
    checkStable<Measurement_T>(bytes, decodeMeasurement, encodeMeasurement);
    checkStable<Archive_T>(bytes, decodeArchive, encodeArchive);

    // A file whose pictures came in a poorly compressed PNG may re-encode so
    // much smaller that the budget no longer covers them: the writer then
    // refuses it (too large), but it must never write what does not decode.
    QList<Archive_T> archives;
    if (decodeDatFile(bytes, &archives)) {
        const QByteArray once = encodeDatFile(archives);
        QList<Archive_T> again;
        const DatReadResult reread = decodeDat(once, &again);
        if (reread == DatReadResult::Corrupt || (reread == DatReadResult::Ok && encodeDatFile(again) != once))
            std::abort();
    }
    return 0;
}
