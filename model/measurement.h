#pragma once

#include "measuredata.h"
#include "measurementpicture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// A series of readings taken with one set of instrument settings.
struct Measurement_T
{
    Q_DECLARE_TR_FUNCTIONS(Measurement_T)

public:
    // Name tr("新建测量"), `time` now.
    Measurement_T();
    // Empty name, null time: for decoders, which overwrite every stored field.
    explicit Measurement_T(Qt::Initialization);

    // Recomputes maxValue, minValue, avgValue, spread, readingCount,
    // numberCount and decimals from the readings that have a number, summed
    // in double. Maximum, minimum and range are given at the readings' own
    // resolution, so that none carries the noise of the floats the values are
    // kept in: the range of 46.4, 46.3 and 46.5 is 0.2, not 0.200001.
    void updateStatistics();
    // Ten "label\tvalue" lines for the properties message.
    QString summaryText() const;

    // Whether a live reading of unit code `readingUnit` may join this
    // measurement: only when the measurement has no unit of its own that
    // differs and all its readings (none, maybe) are of that unit, so that no
    // statistics ever mix units. Costs only the readings added since the last
    // call (a flood of live readings stays linear); after readings were
    // removed it looks at all of them again.
    bool acceptsReadingUnit(quint8 readingUnit) const;
    // A new measurement for a live reading that no selected measurement could
    // take: named tr("实时测量") and the reading's time, in the reading's unit
    // (strength scale for σb, else hardness), timed like the reading.
    static Measurement_T forLiveReading(const MeasureData_T &reading);

    QList<MeasureData_T> readings;
    QString name;
    QDateTime time;
    MeasurementPicture picture;

    // The five setting codes, always handled in this order; 0 means not set.
    quint8 material = 0; // strength-material table when unit is 7
    quint8 scaleKind = 0; // 1 hardness, 2 strength
    quint8 impactDevice = 0;
    quint8 impactDirection = 0;
    quint8 unit = 0;

    double upperLimit = 0.0;
    double lowerLimit = 0.0;

    // Non-zero for a measurement the window made to take live readings (one
    // the user made, or one a live reading started) in this run; 0 for
    // records from the instrument and what a file held, which live readings
    // never change. Never stored.
    int liveId = 0;

    // Statistics; never stored, recomputed by updateStatistics().
    double maxValue = 0.0;
    double minValue = 0.0;
    double avgValue = 0.0;
    double spread = 0.0; // maxValue - minValue, the range; the English label says "Range"
    int readingCount = 0; // all readings, valid or not
    int numberCount = 0; // readings that entered the statistics (hasNumber); 0: there are none
    int decimals = 0; // the most decimals a reading with a number carries

private:
    // What acceptsReadingUnit() has seen: the first `unitsSeen` readings all
    // carry `seenUnit`, or differ when it is kMixedUnits.
    static constexpr int kMixedUnits = -1;
    mutable int unitsSeen = 0;
    mutable int seenUnit = 0;
};

Q_DECLARE_METATYPE(Measurement_T)
