#pragma once

#include <QStringList>

// htz-cli merge IN.dat... -o OUT.dat
int runMerge(const QStringList &arguments);
