/*
 * Holds the table of htz-cli subcommands. Each entry pairs the word typed after htz-cli, a
 * one-line synopsis, and the function that runs with the remaining arguments and returns the exit
 * code. commands() builds the list once, on its first call, and then always returns the same list.
 * Its order is the order of the overview.
 */
#include "command.h"

#include "blockscommand.h"
#include "downloadcommand.h"
#include "exportcommand.h"
#include "flashcommand.h"
#include "mergecommand.h"
#include "picturescommand.h"
#include "settingscommand.h"
#include "showcommand.h"
#include "verifycommand.h"
#include "watchcommand.h"

const QList<Command> &commands()
{
    // A function-local static is built once, on first use, and that build is thread-safe. Each
    // synopsis is padded by hand so its description starts in the same column; a new entry should
    // keep that spacing.
    static const QList<Command> all {
        { QStringLiteral("show"), QStringLiteral("show FILE.dat [--json]      archives of a .dat file"),
            runShow },
        { QStringLiteral("merge"),
            QStringLiteral("merge IN.dat... -o OUT.dat  archives of all inputs in one file"), runMerge },
        { QStringLiteral("export"),
            QStringLiteral("export FILE.dat --xlsx|pdf|csv|json  workbook, test report or readings table"),
            runExport },
        { QStringLiteral("download"),
            QStringLiteral("download -o OUT.dat         records from the instrument into a .dat file"),
            runDownload },
        { QStringLiteral("watch"),
            QStringLiteral("watch --dir DIR             new records into DIR at every plug-in"), runWatch },
        { QStringLiteral("settings"),
            QStringLiteral("settings [--json]           the instrument's measuring settings"), runSettings },
        { QStringLiteral("pictures"),
            QStringLiteral("pictures --dir DIR          the instrument's stored pictures as .bmp files"),
            runPictures },
        { QStringLiteral("flash"),
            QStringLiteral("flash IMAGE                 firmware upgrade, as flashtool does it"), runFlash },
        { QStringLiteral("blocks"),
            QStringLiteral("blocks add|list|remove      the reference blocks for verify"), runBlocks },
        { QStringLiteral("verify"),
            QStringLiteral("verify --block ID           verify the instrument on a reference block"),
            runVerify },
        { QStringLiteral("verifications"), QStringLiteral("verifications [--csv]       the verification log"),
            runVerifications },
    };
    return all;
}
