#pragma once

#include "archive.h"

#include <QList>
#include <QString>

// Reads a .dat file; on failure reports it as one line on stderr.
bool loadDatFile(const QString &path, QList<Archive_T> *archives);
