#pragma once

// Frames for the tests, summed here independently of the codec under test.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace TestFrames {

inline QByteArray withSum(QByteArray bytes)
{
    quint32 sum = 0;
    for (char c : bytes)
        sum += static_cast<quint8>(c);
    bytes.append(static_cast<char>((sum >> 8) & 0xFF));
    bytes.append(static_cast<char>(sum & 0xFF));
    return bytes;
}

inline QByteArray shortFrame(quint8 command, const QByteArray &data)
{
    QByteArray bytes = QByteArray::fromHex("aabb");
    bytes.append(static_cast<char>(data.size() + 3));
    bytes.append(static_cast<char>(command));
    bytes.append(data);
    return withSum(bytes);
}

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

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace TestFrames
