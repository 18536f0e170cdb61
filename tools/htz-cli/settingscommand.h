#pragma once

#include <QStringList>

// htz-cli settings [--port PATH] [--json]
int runSettings(const QStringList &arguments);
