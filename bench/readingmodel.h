/*
 * Builds the same archive list on every call from three counts, with nothing random: each archive,
 * measurement and reading setting comes only from the loop indices a, m and r.
 */
#pragma once

// The archives the export benchmarks write: measurements over all seven units
// and varied settings, readings 7 s apart, every 25th one unreadable.

#include "archive.h"

#include <QList>

inline QList<Archive_T> buildReadingModel(int archiveCount, int measurementsEach, int readingsEach)
{
    const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
    QList<Archive_T> archives;
    for (int a = 0; a < archiveCount; ++a) {
        Archive_T archive;
        // a / 4 gives four archives each day and name: archives 0 to 3 share the start day, and
        // archive 4 begins the next.
        archive.name = QStringLiteral("从设备上传%1").arg(start.addDays(a / 4).toString("yyyy-MM-dd"));
        archive.time = start.addDays(a / 4);
        for (int m = 0; m < measurementsEach; ++m) {
            Measurement_T measurement;
            measurement.name = QStringLiteral("No. %1").arg(m + 1);
            // Measurements start 600 s apart from the archive's time, so m = 3 starts 30 minutes
            // in.
            measurement.time = archive.time.addSecs(m * 600);
            measurement.unit = quint8(1 + m % 7);
            measurement.material = quint8(1 + m % 9);
            measurement.scaleKind = measurement.unit == 7 ? 2 : 1;
            measurement.impactDevice = quint8(1 + m % 6);
            measurement.impactDirection = quint8(1 + m % 5);
            measurement.upperLimit = 900;
            measurement.lowerLimit = 200;
            for (int r = 0; r < readingsEach; ++r) {
                MeasureData_T reading;
                reading.time = measurement.time.addSecs(r * 7);
                reading.unit = qint8(measurement.unit);
                // The remainder runs from 0 to 499, so values lie between 300.0 and 349.9; a=0,
                // m=1, r=2 gives 75, so 307.5.
                reading.value = 300.0f + float((a * 7 + m * 13 + r * 31) % 500) / 10.0f;
                // Marks readings 24, 49, 74 and so on; with fewer than 25 readings, none is
                // unreadable.
                if (r % 25 == 24) {
                    reading.valid = false;
                    reading.text = QStringLiteral("E--1");
                }
                measurement.readings.append(reading);
            }
            archive.measurements.append(measurement);
        }
        archives.append(archive);
    }
    return archives;
}
