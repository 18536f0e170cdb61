/*
 * Turns readings, measurements and archives into bytes and back by running the RecordStreams
 * writers and readers through one encode and one decode template. Each decode gets its own picture
 * budget sized from the input's length and a fresh context, reads into a scratch record, and moves
 * it out only when the read succeeded and used every byte.
 */
#include "recordcodec.h"

#include "picturebudget.h"
#include "recordstreams.h"

namespace {

template <typename Record, typename WriteRecord>
QByteArray encode(const Record &record, WriteRecord writeRecord)
{
    RecordWriter writer;
    writeRecord(writer, record);
    return writer.take();
}

template <typename Record, typename ReadRecord>
bool decode(const QByteArray &bytes, Record *out, ReadRecord readRecord)
{
    PictureBudget budget(pictureMemoryBudget(bytes.size()));
    DecodeContext context;
    context.pictureBudget = &budget;
    RecordReader reader(bytes.constData(), bytes.constData() + bytes.size(), &context);
    // Built without defaults, since the reader fills the stored fields.
    Record record(Qt::Uninitialized);
    if (!readRecord(reader, &record) || !reader.atEnd())
        return false;
    *out = std::move(record);
    return true;
}

} // namespace

QByteArray encodeReading(const MeasureData_T &reading)
{
    return encode(reading, RecordStreams::writeReading);
}

QByteArray encodeMeasurement(const Measurement_T &measurement)
{
    return encode(measurement, RecordStreams::writeMeasurement);
}

QByteArray encodeArchive(const Archive_T &archive)
{
    return encode(archive, RecordStreams::writeArchive);
}

bool decodeReading(const QByteArray &bytes, MeasureData_T *reading)
{
    return decode(bytes, reading, RecordStreams::readReading);
}

bool decodeMeasurement(const QByteArray &bytes, Measurement_T *measurement)
{
    return decode(bytes, measurement, RecordStreams::readMeasurement);
}

bool decodeArchive(const QByteArray &bytes, Archive_T *archive)
{
    return decode(bytes, archive, RecordStreams::readArchive);
}
