#include "measuredata.h"

MeasureData_T::MeasureData_T()
    : time(QDateTime::currentDateTime())
{ }

MeasureData_T::MeasureData_T(Qt::Initialization) { }
