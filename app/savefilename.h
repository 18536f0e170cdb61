#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Asks for the name of a file to save through the save dialog (prompt()),
// starting at `proposed`. A name typed without `suffix` (e.g. "dat") gets it,
// and when that makes it the name of an existing file, which the dialog did
// not ask about, the user is asked before it is replaced; "No" opens the
// dialog again. Empty when the user cancels.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
    const QString &filter, const QString &suffix);
// The same where any of `suffixes` will do (the format follows it); a name with
// none of them gets the first.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &proposed,
    const QString &filter, const QStringList &suffixes);
