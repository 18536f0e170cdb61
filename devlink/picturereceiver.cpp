#include "picturereceiver.h"

#include <QCoreApplication>
#include <QDebug>
#include <limits>

namespace {

constexpr quint8 kHeader = 0x10;
constexpr quint8 kChunk = 0x20;

enum StoredPictureState : quint8 { Searching = 1, Follows = 2, End = 3, NoPictures = 0xFF };
enum ScreenshotState : quint8 { ScreenshotStart = 1, ScreenshotEnd = 2 };

constexpr int kBlankMessageSize = 5;
constexpr int kScreenshotNameSize = 20;
constexpr int kColourTableAt = 14 + 40;
constexpr int kColourEntries = 256;
constexpr int kSmallestScreenshot = 4151;

quint8 byteAt(const QByteArray &data, int i)
{
    return static_cast<quint8>(data.at(i));
}

quint32 longAt(const QByteArray &data, int i)
{
    return (quint32(byteAt(data, i)) << 24) | (quint32(byteAt(data, i + 1)) << 16)
        | (quint32(byteAt(data, i + 2)) << 8) | quint32(byteAt(data, i + 3));
}

// The translation tools file these texts under this name.
QString tr(const char *text)
{
    return QCoreApplication::translate("PictureReceiver", text);
}

PictureEvents_T message(const QString &text)
{
    PictureEvents_T events;
    events.hasMessage = true;
    events.message = text;
    return events;
}

} // namespace

int progressPercent(qint64 received, qint64 announced)
{
    if (announced <= 0)
        return 0;
    const qint64 percent = received * 100 / announced;
    return static_cast<int>(qMin<qint64>(percent, std::numeric_limits<int>::max()));
}

void PictureReceiver::clearStoredPictures()
{
    m_pictureNumbers.clear();
    m_pictures.clear();
    m_pictureBuffer.clear();
    m_pictureLength = 0;
}

void PictureReceiver::closeCurrentPicture()
{
    if (m_pictureBuffer.isEmpty())
        return;
    m_pictures.append(m_pictureBuffer);
    m_pictureBuffer.clear();
}

PictureEvents_T PictureReceiver::acceptStoredPicture(const QByteArray &data)
{
    if (byteAt(data, 0) == kHeader)
        return storedPictureHeader(data);
    if (byteAt(data, 0) != kChunk)
        return {};
    m_pictureBuffer.append(data.constData() + 1, data.size() - 1);
    PictureEvents_T events;
    events.percent = progressPercent(m_pictureBuffer.size(), m_pictureLength);
    return events;
}

PictureEvents_T PictureReceiver::storedPictureHeader(const QByteArray &data)
{
    const quint8 state = byteAt(data, 1);
    const int number = byteAt(data, 2) * 256 + byteAt(data, 3);
    m_pictureLength = longAt(data, 4);
    qDebug() << "m_pic_file_name" << number << "m_pic_len" << m_pictureLength;

    switch (state) {
    case Searching:
        closeCurrentPicture();
        return message(tr("正在检索编号") + QString::number(number) + tr(" 的图片"));
    case Follows: {
        m_pictureNumbers.append(number);
        closeCurrentPicture();
        PictureEvents_T events = message(tr("正在读取编号") + QString::number(number) + tr(" 的图片"));
        events.percent = 1;
        return events;
    }
    case End: {
        qDebug() << "结束" << number;
        closeCurrentPicture();
        PictureEvents_T events = message(QString(kBlankMessageSize, QLatin1Char(' ')));
        events.finished = 2;
        events.finishedName = m_screenshotName;
        events.percent = 100;
        return events;
    }
    case NoPictures: {
        PictureEvents_T events;
        events.noPictures = true;
        return events;
    }
    default:
        return {};
    }
}

PictureEvents_T PictureReceiver::acceptScreenshot(const QByteArray &data)
{
    PictureEvents_T events;
    if (byteAt(data, 0) == kChunk) {
        m_screenshotBuffer.append(data.constData() + 1, data.size() - 1);
        events.percent = progressPercent(m_screenshotBuffer.size(), m_screenshotLength);
        qDebug() << m_screenshotBuffer.size();
        return events;
    }
    if (byteAt(data, 0) != kHeader)
        return events;

    const QByteArray nameField = data.mid(2, kScreenshotNameSize);
    const int nameEnd = nameField.indexOf('\0');
    m_screenshotName = QString::fromUtf8(nameEnd < 0 ? nameField : nameField.left(nameEnd));
    m_screenshotLength = longAt(data, 2 + kScreenshotNameSize);
    qDebug() << data.size() << "m_pic_file_name" << m_screenshotName << "m_pic_len" << m_screenshotLength;

    const quint8 state = byteAt(data, 1);
    if (state == ScreenshotStart) {
        m_screenshotBuffer.clear();
        events.percent = 1;
    } else if (state == ScreenshotEnd) {
        events.finished = 1;
        events.percent = 100;
    }
    return events;
}

QByteArray repairScreenshotColours(QByteArray bmp)
{
    if (bmp.size() < kSmallestScreenshot) {
        qDebug() << "pic 文件结构异常";
        return bmp;
    }
    char *entry = bmp.data() + kColourTableAt;
    for (int i = 0; i < kColourEntries; ++i, entry += 4) {
        const char x = entry[0];
        entry[0] = entry[1];
        entry[1] = entry[2];
        entry[2] = x;
    }
    return bmp;
}
