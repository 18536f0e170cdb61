#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <cmath>

// One reading of the instrument.
struct MeasureData_T
{
    // `time` takes the current date and time.
    MeasureData_T();
    // Leaves `time` null: for decoders, which overwrite every stored field and
    // cannot afford a local-time conversion per reading.
    explicit MeasureData_T(Qt::Initialization);

    // A number that counts: valid and finite. A .dat file can hold inf or NaN
    // marked valid; such a reading is treated like one the instrument could not
    // read, in the statistics, the charts, the reports and the workbook.
    bool hasNumber() const { return valid && std::isfinite(value); }
    // The value as the table and the report show it: the number (format 'g',
    // 6 digits), else the raw text, else "---" (nothing readable at all).
    QString valueText() const;
    // What a person reads: the number followed by its unit's name, or an
    // impact the instrument could not read as it wrote it, without its padding
    // and without a unit (" -----HL" said nothing useful).
    QString shownText(const QString &unitName) const;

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
