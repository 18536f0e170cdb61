#pragma once

#include "measurement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// A named, time-stamped list of measurements: one top-level node of the tree.
struct Archive_T
{
    Q_DECLARE_TR_FUNCTIONS(Archive_T)

public:
    // Name tr("新建档案"), `time` now.
    Archive_T();
    // Empty name, null time: for decoders, which overwrite every stored field.
    explicit Archive_T(Qt::Initialization);

    // Two "label\tvalue" lines for the properties message.
    QString summaryText() const;

    QString name;
    QDateTime time;
    QList<Measurement_T> measurements;
};

Q_DECLARE_METATYPE(Archive_T)
