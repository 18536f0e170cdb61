#pragma once

#include <QStringList>

// htz-cli flash [--port PATH] IMAGE
int runFlash(const QStringList &arguments);
