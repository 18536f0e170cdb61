/*
 * Compares decoded records under QtTest, going from an archive down through its measurements to
 * each reading, with date-times and pictures checked by their own helpers. A failing QCOMPARE
 * returns only from the helper it is in, so checking after each nested call keeps one difference
 * from causing a cascade of later failures. List sizes are compared before each loop, so a size
 * mismatch returns before an index past the shorter list is read.
 */
#pragma once

// Field-by-field comparison of decoded records, for QtTest. Each function
// returns early on the first difference; callers check QTest::currentTestFailed().

#include "archive.h"

#include <QtTest>
#include <cstring>

// Compares date, time and spec separately rather than with ==, which would count the same instant
// under two offsets as equal. The instant and offset are only asked of valid values, and the zone
// only when the spec is Qt::TimeZone.
inline void compareDateTimes(const QDateTime &actual, const QDateTime &expected)
{
    QCOMPARE(actual.isValid(), expected.isValid());
    QCOMPARE(actual.date(), expected.date());
    QCOMPARE(actual.time(), expected.time());
    QCOMPARE(actual.timeSpec(), expected.timeSpec());
    if (expected.isValid()) {
        QCOMPARE(actual.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(actual.offsetFromUtc(), expected.offsetFromUtc());
    }
    if (expected.timeSpec() == Qt::TimeZone) {
        QCOMPARE(actual.timeZone().isValid(), expected.timeZone().isValid());
        QCOMPARE(actual.timeZone().id(), expected.timeZone().id());
    }
}

// Depth 1 is compared so that a bitmap must come back as a bitmap. Pixels are compared after
// conversion to ARGB32, so a different in-memory format with the same colours still passes.
inline void comparePixmaps(const QPixmap &actual, const QPixmap &expected)
{
    QCOMPARE(actual.isNull(), expected.isNull());
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.depth() == 1, expected.depth() == 1);
    QCOMPARE(actual.toImage().convertToFormat(QImage::Format_ARGB32),
        expected.toImage().convertToFormat(QImage::Format_ARGB32));
}

inline void compareReadings(const MeasureData_T &actual, const MeasureData_T &expected)
{
    // Bit patterns, so that NaN and -0 count as kept.
    QVERIFY2(std::memcmp(&actual.value, &expected.value, sizeof(float)) == 0,
        qPrintable(QStringLiteral("value %1 != %2").arg(actual.value).arg(expected.value)));
    compareDateTimes(actual.time, expected.time);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.valid, expected.valid);
    QCOMPARE(actual.dashFlag, expected.dashFlag);
    QCOMPARE(actual.unit, expected.unit);
    QCOMPARE(actual.text, expected.text);
    // QString == treats null and empty as equal, so null-ness is checked on its own.
    QCOMPARE(actual.text.isNull(), expected.text.isNull());
}

inline void compareMeasurements(const Measurement_T &actual, const Measurement_T &expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.name.isNull(), expected.name.isNull());
    compareDateTimes(actual.time, expected.time);
    if (QTest::currentTestFailed())
        return;
    comparePixmaps(actual.picture, expected.picture);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.material, expected.material);
    QCOMPARE(actual.scaleKind, expected.scaleKind);
    QCOMPARE(actual.impactDevice, expected.impactDevice);
    QCOMPARE(actual.impactDirection, expected.impactDirection);
    QCOMPARE(actual.unit, expected.unit);
    QCOMPARE(actual.upperLimit, expected.upperLimit);
    QCOMPARE(actual.lowerLimit, expected.lowerLimit);
    QCOMPARE(actual.readings.size(), expected.readings.size());
    for (int i = 0; i < expected.readings.size(); ++i) {
        compareReadings(actual.readings.at(i), expected.readings.at(i));
        if (QTest::currentTestFailed()) {
            qWarning("reading %d differs", i);
            return;
        }
    }
}

inline void compareArchives(const Archive_T &actual, const Archive_T &expected)
{
    QCOMPARE(actual.name, expected.name);
    compareDateTimes(actual.time, expected.time);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(actual.measurements.size(), expected.measurements.size());
    for (int i = 0; i < expected.measurements.size(); ++i) {
        compareMeasurements(actual.measurements.at(i), expected.measurements.at(i));
        if (QTest::currentTestFailed()) {
            qWarning("measurement %d differs", i);
            return;
        }
    }
}
