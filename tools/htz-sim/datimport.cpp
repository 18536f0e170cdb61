/*
 * Turns archive measurements into the instrument's stored memory. memoryFromArchives flattens all
 * archives in order and numbersFor gives each measurement a record number. Each numbered
 * measurement becomes a StoredRecord and, if its picture encodes, a BMP under the same number, and
 * both lists end sorted by number. memoryFromDatFile reads the file first and turns each read
 * failure into an error text.
 */
#include "datimport.h"

#include "datfile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSet>
#include <algorithm>

namespace sim {

namespace {
constexpr int largestNumber = 0xFFFF;

// A valid reading is shown by its value. Otherwise its text is fitted to the display, with "----"
// used when that text is blank.
QByteArray readingText(const MeasureData_T &reading)
{
    if (reading.valid)
        return displayText(reading.value);
    const QByteArray text = reading.text.toLatin1();
    return fitDisplayText(text.trimmed().isEmpty() ? QByteArray("----") : text);
}

StoredRecord recordOf(const Measurement_T &measurement, quint16 number)
{
    StoredRecord record;
    record.number = number;
    record.time = measurement.time;
    record.material = measurement.material;
    record.impactDevice = measurement.impactDevice;
    record.impactDirection = measurement.impactDirection;
    record.unit = measurement.unit;
    record.upperLimit = measurement.upperLimit;
    record.lowerLimit = measurement.lowerLimit;
    for (const MeasureData_T &reading : measurement.readings)
        record.readings.append(readingText(reading));
    return record;
}

// An empty result means the picture could not be written as BMP, and the caller then stores no
// picture for that record.
QByteArray bmpOf(const QPixmap &picture)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    return writer.write(picture.toImage()) ? bmp : QByteArray();
}

// Record numbers for the measurements in archive order, 0 where none is left.
QList<int> numbersFor(const QList<const Measurement_T *> &measurements)
{
    // There are two passes. First, names that parse as 1 to 65535 and are not yet taken keep their
    // number, while duplicates and non-numbers get 0. Then each 0 in turn takes highest plus one.
    // Names "5", "x", "5", "2" give 5, 0, 0, 2 and then 5, 6, 7, 2.
    QList<int> numbers;
    QSet<int> taken;
    int highest = 0;
    for (const Measurement_T *m : measurements) {
        bool isNumber = false;
        const int named = m->name.toInt(&isNumber);
        const bool usable = isNumber && named >= 1 && named <= largestNumber && !taken.contains(named);
        numbers.append(usable ? named : 0);
        if (usable) {
            taken.insert(named);
            highest = qMax(highest, named);
        }
    }
    for (int &number : numbers) {
        // Once highest reaches 65535 the remaining zeros stay, and memoryFromArchives lists those
        // measurements in skipped.
        if (number == 0 && highest < largestNumber)
            number = ++highest;
    }
    return numbers;
}
} // namespace

InstrumentMemory memoryFromArchives(const QList<Archive_T> &archives, QStringList *skipped)
{
    QList<const Measurement_T *> measurements;
    for (const Archive_T &archive : archives) {
        for (const Measurement_T &measurement : archive.measurements)
            measurements.append(&measurement);
    }
    const QList<int> numbers = numbersFor(measurements);
    InstrumentMemory memory;
    for (int i = 0; i < measurements.size(); ++i) {
        const Measurement_T &measurement = *measurements.at(i);
        // A measurement left at 0 gets no record and no picture, and its name is reported only if
        // the caller asked for the list.
        if (numbers.at(i) == 0) {
            if (skipped)
                skipped->append(measurement.name);
            continue;
        }
        const quint16 number = static_cast<quint16>(numbers.at(i));
        memory.records.append(recordOf(measurement, number));
        const QByteArray bmp = measurement.picture.isNull() ? QByteArray() : bmpOf(measurement.picture);
        if (!bmp.isEmpty())
            memory.pictures.append({ number, bmp });
    }
    // Records and pictures end up ordered by number rather than by archive, so the first and last
    // entries hold the lowest and highest number.
    auto byNumber = [](const auto &a, const auto &b) { return a.number < b.number; };
    std::sort(memory.records.begin(), memory.records.end(), byNumber);
    std::sort(memory.pictures.begin(), memory.pictures.end(), byNumber);
    return memory;
}

bool memoryFromDatFile(const QString &path, InstrumentMemory *memory, QString *error, QStringList *skipped)
{
    QList<Archive_T> archives;
    // Every read result returns except Ok, so the memory is assigned only after a successful read.
    switch (readDatFile(path, &archives)) {
    case DatReadResult::CannotOpen:
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    case DatReadResult::Corrupt:
        *error = QStringLiteral("%1 is not an archive file").arg(path);
        return false;
    case DatReadResult::PicturesTooLarge:
        *error = QStringLiteral("%1 holds pictures too large to load").arg(path);
        return false;
    case DatReadResult::Ok:
        break;
    }
    *memory = memoryFromArchives(archives, skipped);
    return true;
}

} // namespace sim
