/*
 * Builds records from a seeded QRandomGenerator: archive creates the generator and every other
 * helper draws from it in a fixed order, so the same seed, counts and draw order give the same
 * archive. The values cover edge cases the codecs must keep: null and empty strings, a lone
 * surrogate, NaN, -0, infinity and the smallest denormal, invalid and year-1 date-times, several
 * kinds of time zone, and pictures in different pixel formats including a one-bit bitmap. Adding
 * or reordering a draw changes every record that follows for a given seed.
 */
#pragma once

// Records with varied fields for round trips and comparisons; the same seed
// always gives the same records.

#include "archive.h"

#include <QBitmap>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimeZone>
#include <limits>

namespace Samples {

// 0: none, then pictures of the kinds Qt's PNG writer handles differently.
inline QPixmap picture(int kind)
{
    // When kind % 6 is 0, the switch falls to the null pixmap.
    switch (kind % 6) {
    case 1: {
        QImage image(7, 5, QImage::Format_ARGB32);
        // Alpha runs from 60 at x = 0 to 180 at x = 6, so every pixel is semi-transparent.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(x * 30, y * 50, 200, 60 + x * 20));
        return QPixmap::fromImage(image);
    }
    case 2: {
        QPixmap pixmap(16, 9);
        pixmap.fill(Qt::darkCyan);
        QPainter painter(&pixmap);
        painter.fillRect(2, 2, 5, 4, Qt::yellow);
        return pixmap;
    }
    case 3: {
        QBitmap bitmap(10, 3);
        bitmap.clear();
        QPainter painter(&bitmap);
        painter.drawLine(0, 1, 9, 1);
        return std::move(bitmap);
    }
    case 4: {
        QImage image(4, 4, QImage::Format_Indexed8);
        image.setColorTable({ qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(10, 20, 30) });
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                image.setPixel(x, y, (x + y) % 3);
        return QPixmap::fromImage(image);
    }
    case 5: {
        QImage image(3, 2, QImage::Format_Grayscale8);
        image.fill(Qt::gray);
        return QPixmap::fromImage(image);
    }
    default:
        return QPixmap();
    }
}

inline QDateTime time(int kind, QRandomGenerator &rng)
{
    // Both draws happen before the switch, so every kind takes the same two values from rng, and
    // later draws do not depend on the kind.
    const QDate date = QDate(2019, 1, 1).addDays(rng.bounded(3000));
    const QTime clock = QTime::fromMSecsSinceStartOfDay(rng.bounded(86400000));
    switch (kind % 9) {
    case 1:
        return QDateTime(date, clock, Qt::UTC);
    case 2:
        // An offset of 8 h 30 min, 30600 seconds, which is not a whole hour.
        return QDateTime(date, clock, Qt::OffsetFromUTC, 3600 * 8 + 1800);
    case 3:
        return QDateTime(date, clock, Qt::OffsetFromUTC, -5 * 3600);
    case 4:
        return QDateTime(date, clock, QTimeZone("Asia/Shanghai"));
    case 5:
        return QDateTime(date, clock, QTimeZone(7200));
    case 6:
        return QDateTime(
            date, clock, QTimeZone("Lab/Floor", -3 * 3600, "Lab time", "LT", QLocale::China, "test bench"));
    case 7:
        return QDateTime();
    case 8:
        return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::LocalTime);
    default:
        return QDateTime(date, clock);
    }
}

inline QString text(int kind)
{
    switch (kind % 6) {
    case 1:
        return QStringLiteral("");
    case 2:
        return QStringLiteral("Er-1");
    case 3:
        return QString::fromUtf8("硬度 σb 🔩");
    case 4:
        return QString(1, QChar(0xD800)); // a lone surrogate is kept as it is
    case 5:
        return QString(300, QLatin1Char('x'));
    default:
        return QString();
    }
}

inline float value(QRandomGenerator &rng)
{
    switch (rng.bounded(8)) {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return -0.0f;
    case 2:
        return std::numeric_limits<float>::infinity();
    case 3:
        return std::numeric_limits<float>::denorm_min();
    default:
        // The other four of eight cases give finite values in [-500, 1500).
        return float(rng.generateDouble() * 2000.0 - 500.0);
    }
}

inline MeasureData_T reading(QRandomGenerator &rng)
{
    MeasureData_T r;
    r.value = value(rng);
    r.time = time(rng.bounded(9), rng);
    r.valid = rng.bounded(4) != 0;
    r.dashFlag = rng.bounded(5) == 0;
    // bounded(256) gives 0 to 255, so the unit spans -128 to 127.
    r.unit = qint8(rng.bounded(256) - 128);
    r.text = text(rng.bounded(6));
    return r;
}

inline Measurement_T measurement(QRandomGenerator &rng, int readingCount)
{
    Measurement_T m;
    m.name = text(rng.bounded(6));
    m.time = time(rng.bounded(9), rng);
    m.picture = picture(rng.bounded(6));
    for (int i = 0; i < readingCount; ++i)
        m.readings << reading(rng);
    m.material = quint8(rng.bounded(256));
    m.scaleKind = quint8(rng.bounded(3));
    m.impactDevice = quint8(rng.bounded(7));
    m.impactDirection = quint8(rng.bounded(6));
    m.unit = quint8(rng.bounded(9));
    m.upperLimit = rng.generateDouble() * 3000;
    // generateDouble lies in [0, 1), so the lower limit lies in (-1, 0].
    m.lowerLimit = -rng.generateDouble();
    return m;
}

inline Archive_T archive(quint32 seed, int measurementCount, int readingsEach)
{
    QRandomGenerator rng(seed);
    Archive_T a;
    a.name = QStringLiteral("archive %1 档案").arg(seed);
    // The seed, converted to int, also picks the archive's time kind.
    a.time = time(seed, rng);
    for (int i = 0; i < measurementCount; ++i)
        a.measurements << measurement(rng, readingsEach);
    return a;
}

} // namespace Samples
