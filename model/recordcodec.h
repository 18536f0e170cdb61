#pragma once

#include "archive.h"

#include <QByteArray>

// Byte forms of the records: QDataStream version 18, big-endian, doubles for
// floats, every nested record a length-prefixed byte array. This is also
// what the device link hands over after a download.
//
// The decoders accept exactly one complete record: truncated or foreign
// bytes, or bytes left over, give false and leave the output untouched.
// Element counts and lengths are checked against the bytes present before
// anything is allocated, and the pictures' decoded size against the budget
// for a record of that size (picturebudget.h) before any picture is decoded.
// Decoded measurements have their statistics computed.
// Pictures need a QGuiApplication (they are QPixmaps).

QByteArray encodeReading(const MeasureData_T &reading);
QByteArray encodeMeasurement(const Measurement_T &measurement);
QByteArray encodeArchive(const Archive_T &archive);

bool decodeReading(const QByteArray &bytes, MeasureData_T *reading);
bool decodeMeasurement(const QByteArray &bytes, Measurement_T *measurement);
bool decodeArchive(const QByteArray &bytes, Archive_T *archive);
