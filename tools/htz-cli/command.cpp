#include "command.h"

#include "mergecommand.h"
#include "showcommand.h"

const QList<Command> &commands()
{
    static const QList<Command> all {
        { QStringLiteral("show"), QStringLiteral("show FILE.dat [--json]      archives of a .dat file"),
            runShow },
        { QStringLiteral("merge"),
            QStringLiteral("merge IN.dat... -o OUT.dat  archives of all inputs in one file"), runMerge },
    };
    return all;
}
