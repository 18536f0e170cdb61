#pragma once

#include <QString>

class QWidget;

// Asks for the name of a file to save through the save dialog (prompt()),
// starting at `proposed`. A name typed without `suffix` (e.g. "dat") gets it,
// and when that makes it the name of an existing file, which the dialog did
// not ask about, the user is asked before it is replaced; "No" opens the
// dialog again. Empty when the user cancels.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
    const QString &filter, const QString &suffix);
