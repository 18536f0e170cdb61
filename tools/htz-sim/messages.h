/*
 * Declares the command bytes, picture sub-codes and state values the frame builders use, and the
 * builders themselves, each of which returns a complete frame.
 */
#pragma once

#include "simdata.h"

#include <QByteArray>
#include <QString>

// Layouts of the messages the instrument sends, as complete frames.
namespace sim::messages {

// Response command bytes.
constexpr quint8 liveCommand = 0x01;
constexpr quint8 settingsCommand = 0x02;
constexpr quint8 recordHeaderCommand = 0x03;
constexpr quint8 recordValuesCommand = 0x04;
constexpr quint8 screenshotCommand = 0x32;
constexpr quint8 pictureCommand = 0x33;

// Sub-codes of the picture and screenshot frames.
constexpr quint8 pictureHeader = 0x10;
constexpr quint8 pictureData = 0x20;

// Written as the byte after the sub-code in a picture header frame.
enum PictureState : quint8 {
    Searching = 1,
    Follows = 2,
    TransferEnd = 3,
    NoPictures = 0xFF,
};

enum ScreenshotState : quint8 {
    ScreenshotStart = 1,
    ScreenshotEnd = 2,
};

// Fixed width of the name field in a screenshot header, with the terminating zero included.
constexpr int screenshotNameSize = 20;

QByteArray settingsBlock(const DeviceSettings &settings);
QByteArray recordHeader(const StoredRecord &record, quint16 start, quint16 end);
QByteArray recordValues(const StoredRecord &record);
QByteArray recordsEnd();
QByteArray liveReading(const QByteArray &text, quint8 unit);
QByteArray pictureHeaderFrame(PictureState state, quint16 number, quint32 size);
QByteArray screenshotHeaderFrame(ScreenshotState state, const QString &fileName, quint32 size);

} // namespace sim::messages
