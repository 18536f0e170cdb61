/*
 * Implements the merge command. It reads the -o output and the input paths, loads each input .dat
 * file in the given order, and appends its archives to one list. Only after every input has loaded
 * does it write that list to the output.
 */
#include "mergecommand.h"

#include "clioutput.h"
#include "command.h"
#include "datfile.h"
#include "datinput.h"

#include <QCommandLineParser>

namespace {

const char HelpText[] = "Usage: htz-cli merge IN.dat... -o OUT.dat\n"
                        "\n"
                        "Writes the archives of all inputs, in the order given, into one .dat file.\n"
                        "Every input is read before OUT.dat is written, and OUT.dat is replaced\n"
                        "only once it is completely written, so it may also be one of the inputs.\n"
                        "\n"
                        "  -o, --output OUT.dat  the file to write\n"
                        "  -h, --help            this help\n";

} // namespace

int runMerge(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption outputOption({ QStringLiteral("o"), QStringLiteral("output") },
        QStringLiteral("The file to write."), QStringLiteral("OUT.dat"));
    parser.addOption(outputOption);
    bool helped = false;
    // A non-null helped reports that help was asked for and given, so that case ends with success
    // and not as a usage error.
    if (!parseCommandLine(parser, QStringLiteral("merge"), QString::fromUtf8(HelpText), arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    if (!parser.isSet(outputOption))
        return usageError(QStringLiteral("merge"), QStringLiteral("needs an output file: -o OUT.dat"));
    if (parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("merge"), QStringLiteral("needs at least one input file"));

    // Every input is gathered before anything is written, which is what lets the output also be
    // one of the inputs.
    QList<Archive_T> merged;
    for (const QString &input : parser.positionalArguments()) {
        QList<Archive_T> archives;
        // The first input that fails to load ends the command with ExitFailure before the output
        // is touched.
        if (!loadDatFile(input, &archives))
            return ExitFailure;
        merged += archives;
    }
    const QString output = parser.value(outputOption);
    QString error;
    // writeDatFile's reason is appended to the message, which names the output path.
    if (!writeDatFile(output, merged, &error))
        return fail(QStringLiteral("%1: cannot write the file: %2").arg(output, error));
    return ExitOk;
}
