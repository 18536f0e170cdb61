#pragma once

#include <QStringList>

// htz-cli pictures [--port PATH] [--range A-B] --dir DIR
int runPictures(const QStringList &arguments);
