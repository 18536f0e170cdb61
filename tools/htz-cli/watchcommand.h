#pragma once

#include <QStringList>

// htz-cli watch --dir DIR [--csv] [--xlsx] [--pdf] [--port PATH]
int runWatch(const QStringList &arguments);
