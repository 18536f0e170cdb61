/*
 * Turns readDatFile's result into a bool. Each failure is reported as one line on stderr through
 * fail, naming the file's path.
 */
#include "datinput.h"

#include "clioutput.h"
#include "datfile.h"

bool loadDatFile(const QString &path, QList<Archive_T> *archives)
{
    switch (readDatFile(path, archives)) {
    case DatReadResult::Ok:
        return true;
    case DatReadResult::CannotOpen:
        fail(QStringLiteral("%1: cannot open the file").arg(path));
        return false;
    case DatReadResult::Corrupt:
        fail(QStringLiteral("%1: not a valid .dat archive file (truncated or damaged)").arg(path));
        return false;
    case DatReadResult::PicturesTooLarge:
        fail(QStringLiteral("%1: its pictures would need more memory than a file of its size may claim")
                 .arg(path));
        return false;
    }
    // Reached only if readDatFile returns a value outside the cases above; this counts as failure,
    // with no message.
    return false;
}
