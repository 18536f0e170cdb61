#pragma once

#include "archive.h"
#include "recordreader.h"
#include "recordwriter.h"

// The record layouts, shared by the public codec and the .dat file, which
// writes and reads a whole file in one buffer.
namespace RecordStreams {

// Smallest possible encodings, used to reject element counts that the bytes
// left cannot hold before anything is reserved.
constexpr int MinReadingSize = 8 + 13 + 1 + 1 + 1 + 4;
constexpr int MinMeasurementSize = 4 + 13 + 4 + 4 + 5 + 8 + 8;
constexpr int MinArchiveSize = 4 + 13 + 4;
constexpr int BlockPrefix = 4;

void writeReading(RecordWriter &writer, const MeasureData_T &reading);
void writeMeasurement(RecordWriter &writer, const Measurement_T &measurement);
void writeArchive(RecordWriter &writer, const Archive_T &archive);
// Each archive as a length-prefixed block, after their count.
void writeArchiveList(RecordWriter &writer, const QList<Archive_T> &archives);

// Each reads exactly one record from the reader's bytes; false on any
// shortfall, malformed field or bytes left over. The output may be half
// filled on failure.
bool readReading(RecordReader &reader, MeasureData_T *reading);
bool readMeasurement(RecordReader &reader, Measurement_T *measurement);
bool readArchive(RecordReader &reader, Archive_T *archive);
bool readArchiveList(RecordReader &reader, QList<Archive_T> *archives);
// `count` archive blocks, appended to *archives, without a count in front.
bool readArchiveBlocks(RecordReader &reader, int count, QList<Archive_T> *archives);

} // namespace RecordStreams
