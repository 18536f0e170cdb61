#pragma once

#include "simdata.h"

#include <QRandomGenerator>

namespace sim {

// Plausible measurement records for a seed: varied materials, units and limits, Leeb readings
// that fit the material, a few readings the instrument could not evaluate, times spread over days.
// readingsPerRecord 0 draws a usual impact count for each record; otherwise every record gets that many.
constexpr int largestReadingsPerRecord = 32;
QList<StoredRecord> generateRecords(quint32 seed, int count, int readingsPerRecord = 0);

// Single readings for the live display, drawn for the instrument's current settings.
class LiveReadingSource
{
public:
    explicit LiveReadingSource(quint32 seed);
    QByteArray next(const DeviceSettings &settings);
    // From now on every reading is an impact on a reference block of this value, give or take
    // `scatter`, as the instrument rounds it in its current unit.
    void playBlock(double value, double scatter);

private:
    QRandomGenerator random;
    bool onBlock = false;
    double blockValue = 0;
    double blockScatter = 0;
};

} // namespace sim
