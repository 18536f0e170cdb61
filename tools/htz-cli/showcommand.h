#pragma once

#include <QStringList>

// htz-cli show FILE.dat [--json]
int runShow(const QStringList &arguments);
