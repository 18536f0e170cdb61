#pragma once

#include <QStringList>

// htz-cli download [--port PATH] [--range A-B] -o OUT.dat
int runDownload(const QStringList &arguments);
