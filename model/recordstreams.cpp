#include "recordstreams.h"

#include "picturebudget.h"
#include "pngextent.h"

#include <limits>

namespace RecordStreams {

namespace {

// QDataStream's form of a QPixmap: a 32-bit marker, then the PNG bytes (a
// picture read from a file keeps the bytes it was read from, one made from
// pixels is encoded by Qt's own writer). A picture that cannot be encoded, or
// that the reader would not take, is stored as no picture, so the record
// stays readable. Each picture's decoded size is counted as the reader will
// charge it.
void writePicture(RecordWriter &writer, const MeasurementPicture &picture)
{
    QByteArray png = picture.png();
    const PngExtent extent = pngExtent(png.constData(), png.size());
    if (extent.length != png.size())
        png.clear();
    else
        writer.countPictureMemory(decodedPictureBytes(extent.width, extent.height, extent.bitDepth));
    writer.putUInt32(png.isEmpty() ? 0 : 1);
    writer.putRaw(png.constData(), png.size());
}

// The PNG bytes are kept and decoded only when the pixels are needed; what
// they would take decoded is charged now, so a file whose pictures would not
// fit in memory is still refused as it is read.
bool readPicture(RecordReader &reader, MeasurementPicture *picture)
{
    const quint32 marker = reader.getUInt32();
    if (!reader.ok() || marker > 1)
        return false;
    if (marker == 0) {
        *picture = MeasurementPicture();
        return true;
    }
    const PngExtent extent = pngExtent(reader.position(), reader.remaining());
    if (extent.length == 0 || extent.length > std::numeric_limits<int>::max())
        return false;
    PictureBudget *budget = reader.context()->pictureBudget;
    if (!budget || !budget->charge(decodedPictureBytes(extent.width, extent.height, extent.bitDepth)))
        return false;
    *picture = MeasurementPicture::fromPng(
        QByteArray(reader.position(), int(extent.length)), QSize(int(extent.width), int(extent.height)));
    reader.skip(extent.length);
    return true;
}

// Measurements and archives are decoded in place in their list: they are
// few, and copying one would copy its lists.
template <typename Record, typename ReadRecord>
bool readBlocks(RecordReader &reader, int count, QList<Record> *list, ReadRecord readRecord)
{
    list->reserve(list->size() + count);
    for (int i = 0; i < count; ++i) {
        RecordReader block = reader.getBlock();
        list->append(Record(Qt::Uninitialized));
        if (!readRecord(block, &list->last()) || !block.atEnd())
            return false;
    }
    return reader.ok();
}

template <typename Record, typename ReadRecord>
bool readBlockList(RecordReader &reader, int minRecordSize, QList<Record> *list, ReadRecord readRecord)
{
    const int count = reader.getCount(BlockPrefix + minRecordSize);
    return reader.ok() && readBlocks(reader, count, list, readRecord);
}

// Readings are the bulk of a file: each is decoded into one scratch reading
// and copied into its list node once.
bool readReadingList(RecordReader &reader, QList<MeasureData_T> *readings)
{
    const int count = reader.getCount(BlockPrefix + MinReadingSize);
    if (!reader.ok())
        return false;
    readings->reserve(count);
    MeasureData_T scratch(Qt::Uninitialized);
    for (int i = 0; i < count; ++i) {
        RecordReader block = reader.getBlock();
        if (!readReading(block, &scratch) || !block.atEnd())
            return false;
        readings->append(scratch);
    }
    return reader.ok();
}

} // namespace

void writeReading(RecordWriter &writer, const MeasureData_T &reading)
{
    writer.putDouble(double(reading.value));
    writer.putDateTime(reading.time);
    writer.putBool(reading.valid);
    writer.putBool(reading.dashFlag);
    writer.putUInt8(quint8(reading.unit));
    writer.putString(reading.text);
}

void writeMeasurement(RecordWriter &writer, const Measurement_T &measurement)
{
    writer.putString(measurement.name);
    writer.putDateTime(measurement.time);
    writePicture(writer, measurement.picture);
    writer.putUInt32(quint32(measurement.readings.size()));
    for (const MeasureData_T &reading : measurement.readings) {
        const int block = writer.beginBlock();
        writeReading(writer, reading);
        writer.endBlock(block);
    }
    writer.putUInt8(measurement.material);
    writer.putUInt8(measurement.scaleKind);
    writer.putUInt8(measurement.impactDevice);
    writer.putUInt8(measurement.impactDirection);
    writer.putUInt8(measurement.unit);
    writer.putDouble(measurement.upperLimit);
    writer.putDouble(measurement.lowerLimit);
}

void writeArchive(RecordWriter &writer, const Archive_T &archive)
{
    writer.putString(archive.name);
    writer.putDateTime(archive.time);
    writer.putUInt32(quint32(archive.measurements.size()));
    for (const Measurement_T &measurement : archive.measurements) {
        const int block = writer.beginBlock();
        writeMeasurement(writer, measurement);
        writer.endBlock(block);
    }
}

void writeArchiveList(RecordWriter &writer, const QList<Archive_T> &archives)
{
    writer.putUInt32(quint32(archives.size()));
    for (const Archive_T &archive : archives) {
        const int block = writer.beginBlock();
        writeArchive(writer, archive);
        writer.endBlock(block);
    }
}

bool readReading(RecordReader &reader, MeasureData_T *reading)
{
    reading->value = float(reader.getDouble());
    reader.readDateTime(&reading->time);
    reading->valid = reader.getBool();
    reading->dashFlag = reader.getBool();
    reading->unit = reader.getInt8();
    reading->text = reader.getString();
    reading->marked = false;
    return reader.ok();
}

bool readMeasurement(RecordReader &reader, Measurement_T *measurement)
{
    measurement->name = reader.getString();
    reader.readDateTime(&measurement->time);
    if (!reader.ok() || !readPicture(reader, &measurement->picture))
        return false;
    if (!readReadingList(reader, &measurement->readings))
        return false;
    measurement->material = reader.getUInt8();
    measurement->scaleKind = reader.getUInt8();
    measurement->impactDevice = reader.getUInt8();
    measurement->impactDirection = reader.getUInt8();
    measurement->unit = reader.getUInt8();
    measurement->upperLimit = reader.getDouble();
    measurement->lowerLimit = reader.getDouble();
    measurement->updateStatistics();
    return reader.ok();
}

bool readArchive(RecordReader &reader, Archive_T *archive)
{
    archive->name = reader.getString();
    reader.readDateTime(&archive->time);
    return reader.ok() && readBlockList(reader, MinMeasurementSize, &archive->measurements, readMeasurement);
}

bool readArchiveList(RecordReader &reader, QList<Archive_T> *archives)
{
    return readBlockList(reader, MinArchiveSize, archives, readArchive);
}

bool readArchiveBlocks(RecordReader &reader, int count, QList<Archive_T> *archives)
{
    return readBlocks(reader, count, archives, readArchive);
}
} // namespace RecordStreams
