#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One reading of the instrument.
struct MeasureData_T
{
    // `time` takes the current date and time.
    MeasureData_T();
    // Leaves `time` null: for decoders, which overwrite every stored field and
    // cannot afford a local-time conversion per reading.
    explicit MeasureData_T(Qt::Initialization);

    // Members are ordered for size (24 bytes), not as they are stored.
    float value = 0.0f; // meaningful only when `valid`
    bool valid = true; // a number; only valid readings enter the statistics
    bool dashFlag = false; // non-numeric reading with '-' as third character
    qint8 unit = 0; // unit code, see CodeTables::unitName
    bool marked = false; // table mark; never stored
    QDateTime time; // local time
    QString text; // raw text of a reading that did not parse as a number
};

Q_DECLARE_TYPEINFO(MeasureData_T, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(MeasureData_T)
