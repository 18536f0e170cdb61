#pragma once

// Frames for the tests, built here independently of the codecs under test: AA BB, one length
// byte, or AA 55 and two length bytes; then the content and the 16-bit sum of every byte
// before it, high byte first.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace TestFrames {

inline quint16 byteSum(const QByteArray &bytes)
{
    quint32 sum = 0;
    for (char c : bytes)
        sum += static_cast<quint8>(c);
    return static_cast<quint16>(sum);
}

inline QByteArray withSum(QByteArray bytes)
{
    const quint16 sum = byteSum(bytes);
    bytes.append(static_cast<char>(sum >> 8));
    bytes.append(static_cast<char>(sum & 0xFF));
    return bytes;
}

// The length counts command, data and sum.
inline QByteArray shortFrame(quint8 command, const QByteArray &data)
{
    QByteArray bytes = QByteArray::fromHex("aabb");
    bytes.append(static_cast<char>(data.size() + 3));
    bytes.append(static_cast<char>(command));
    bytes.append(data);
    return withSum(bytes);
}

// Two length bytes, high byte first.
inline QByteArray longFrame(quint8 command, const QByteArray &data)
{
    const int length = data.size() + 3;
    QByteArray bytes = QByteArray::fromHex("aa55");
    bytes.append(static_cast<char>(length >> 8));
    bytes.append(static_cast<char>(length & 0xFF));
    bytes.append(static_cast<char>(command));
    bytes.append(data);
    return withSum(bytes);
}

// A short frame of the command bytes and data together (the upgrade's "37 31 ...").
inline QByteArray frame(const QByteArray &payload)
{
    return shortFrame(static_cast<quint8>(payload.at(0)), payload.mid(1));
}

// As the PC sends an upgrade frame: above 255 bytes AA 55 with the length low byte first.
inline QByteArray upgradeFrame(const QByteArray &payload)
{
    const int length = payload.size() + 2;
    if (length <= 0xFF)
        return frame(payload);
    QByteArray bytes = QByteArray::fromHex("aa55");
    bytes.append(static_cast<char>(length & 0xFF));
    bytes.append(static_cast<char>(length >> 8));
    bytes.append(payload);
    return withSum(bytes);
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace TestFrames
