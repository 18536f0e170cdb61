#pragma once

// Two archives for the export tests: names in Chinese and Latin script, a
// measurement with readings on both sides of its limits and an invalid one,
// one with limits 0, one with no readings.

#include "archive.h"

#include <QDateTime>

namespace samples {

inline const QDateTime kTime(QDate(2024, 3, 5), QTime(10, 15, 0));

inline MeasureData_T reading(float value)
{
    MeasureData_T r;
    r.value = value;
    r.time = kTime;
    r.unit = 1;
    return r;
}

inline MeasureData_T invalidReading(const QString &text)
{
    MeasureData_T r = reading(0);
    r.valid = false;
    r.text = text;
    return r;
}

inline Measurement_T measurement(const QString &name, const QList<MeasureData_T> &readings)
{
    Measurement_T m;
    m.name = name;
    m.time = kTime;
    m.unit = 1;
    m.readings = readings;
    return m;
}

inline QList<Archive_T> archives()
{
    Archive_T steel;
    steel.name = QStringLiteral("钢板A");
    steel.time = kTime;
    // Lower limit 520, upper 600: 500 is low, 650 high, 540 in between.
    Measurement_T first = measurement(QStringLiteral("测量一"),
        { reading(500), invalidReading(QStringLiteral("E01")), reading(650), reading(540) });
    first.upperLimit = 600;
    first.lowerLimit = 520;
    steel.measurements << first << measurement(QStringLiteral("测量二"), { reading(480), reading(470) });

    Archive_T block;
    block.name = QStringLiteral("Block B");
    block.time = kTime;
    block.measurements << measurement(QStringLiteral("M3"), {});
    return { steel, block };
}

} // namespace samples
