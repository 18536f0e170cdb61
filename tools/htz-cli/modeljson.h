#pragma once

#include "archive.h"

#include <QJsonObject>
#include <QJsonValue>

// The model as JSON, keyed by the types' own field names. Times are ISO 8601
// with milliseconds (null when invalid); floats are given as the shortest
// decimal that reads back as the same float (12.3, not 12.300000190734863).
// Shortest decimal text that reads back as the same float ("nan", "inf" as such).
QString shortestFloatText(float value);
QJsonValue floatToJson(float value);
QJsonObject readingToJson(const MeasureData_T &reading);
QJsonObject measurementToJson(const Measurement_T &measurement);
QJsonObject archiveToJson(const Archive_T &archive);
