#pragma once
// What both report benchmarks export: a measurement like a day's work on one
// part, the settings of a lab with a logo, and the floor they are measured
// against.

#include "appsettings.h"
#include "measurement.h"
#include "reportfont.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>

inline Measurement_T buildMeasurement(int readings)
{
    Measurement_T m;
    m.name = QStringLiteral("曲轴 #7 轴颈");
    m.time = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
    m.material = 1;
    m.scaleKind = 1;
    m.impactDevice = 1;
    m.impactDirection = 1;
    m.unit = 1;
    m.upperLimit = 560;
    m.lowerLimit = 420;
    for (int i = 0; i < readings; ++i) {
        MeasureData_T reading;
        reading.unit = 1;
        reading.time = m.time.addSecs(30 * i);
        reading.value = 380.0f + float((i * 37) % 220);
        reading.text = QString::number(double(reading.value), 'f', 1);
        if (i % 100 == 99) {
            reading.valid = false;
            reading.text = QStringLiteral("E-1");
        }
        m.readings.append(reading);
    }
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0x30, 0x40));
    m.picture = QPixmap::fromImage(picture);
    return m;
}

inline AppSettings buildSettings(const QString &dataDir)
{
    AppSettings settings;
    QImage logo(200, 200, QImage::Format_ARGB32);
    logo.fill(QColor(0x14, 0x73, 0xe6));
    settings.pdfLogo = QPixmap::fromImage(logo);
    settings.company = QStringLiteral("上海精测检测有限公司 Precision Testing Ltd.");
    settings.tester = QStringLiteral("王磊 Wang Lei");
    settings.dataDir = dataDir;
    settings.pdfChart = 3;
    return settings;
}

// The floor: one A4 page at 300 dpi with a title and a line of Latin and
// Chinese text in the report's fonts, so both fonts are embedded.
inline void writeFloorPage(const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    QFont title = reportFont(20, QFont::Black);
    title.setPixelSize(100);
    painter.setFont(title);
    painter.drawText(QRect(0, 0, 2000, 100), Qt::AlignHCenter, QStringLiteral("Test Report"));
    painter.setFont(reportFont(14, QFont::Normal));
    painter.drawText(QRect(0, 150, 2000, 100), Qt::AlignLeft, QStringLiteral("测量次数 1000 HL"));
}
