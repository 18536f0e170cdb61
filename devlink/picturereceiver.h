#pragma once

// Picture transfers: the stored pictures (response 0x33, asked for with 33 01 01 or
// 33 02) and the screenshot the instrument sends on its own (response 0x32). Both come
// as a header frame (sub-code 0x10) and data chunks (sub-code 0x20) with BMP file bytes.

#include <QByteArray>
#include <QList>
#include <QString>

// What one frame asks the connection to report. The connection emits them in this
// order: updatePic, updatePicPercent, printMsg, then the "no pictures" notice.
struct PictureEvents_T
{
    int finished = 0; // updatePic: 1 screenshot complete, 2 stored pictures complete
    QString finishedName;
    int percent = -1; // updatePicPercent, -1 for none
    bool hasMessage = false;
    QString message; // printMsg
    bool noPictures = false; // the instrument holds no pictures
};

class PictureReceiver
{
public:
    // Stored-picture header (at least 8 data bytes) or chunk.
    PictureEvents_T acceptStoredPicture(const QByteArray &data);
    // Screenshot header (at least 26 data bytes) or chunk.
    PictureEvents_T acceptScreenshot(const QByteArray &data);

    // Empties both lists, the picture being received and its length.
    void clearStoredPictures();

    const QString &screenshotName() const { return m_screenshotName; }
    const QByteArray &screenshot() const { return m_screenshotBuffer; }
    const QList<int> &pictureNumbers() const { return m_pictureNumbers; }
    const QList<QByteArray> &pictures() const { return m_pictures; }

private:
    PictureEvents_T storedPictureHeader(const QByteArray &data);
    void closeCurrentPicture();

    QString m_screenshotName;
    qint64 m_screenshotLength = 0;
    QByteArray m_screenshotBuffer;
    qint64 m_pictureLength = 0;
    QByteArray m_pictureBuffer;
    QList<int> m_pictureNumbers;
    QList<QByteArray> m_pictures;
};

// received x 100 / announced in 64 bits (a picture length fills 32 bits), 0 for an
// announced length of 0.
int progressPercent(qint64 received, qint64 announced);

// The instrument's screenshots carry their 256-entry colour table (after the 14-byte file
// header and the 40-byte information header) with the colour bytes rotated: each entry
// x y z a becomes y z x a. Images too short to hold the table and the pixels are passed
// on unchanged (logged as "pic 文件结构异常").
QByteArray repairScreenshotColours(QByteArray bmp);
