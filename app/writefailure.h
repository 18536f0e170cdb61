#pragma once

#include <QString>

// The box text for a file that could not be written: the file and the
// system's own reason ("No space left on device", "Permission denied"), so a
// full disk is not taken for a question of rights.
QString writeFailureText(const QString &path, const QString &reason);
