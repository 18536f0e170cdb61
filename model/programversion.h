#pragma once

#include <QString>

// The version of the programs, as the build names it (e.g. "1.0.0").
QString programVersion();
