/*
 * Prints what a .dat file holds. The command loads the file, then prints either a text summary or
 * the whole file as indented JSON, with each archive converted by archiveToJson. The summary
 * numbers archives and measurements from 1. For each measurement it recomputes the statistics on a
 * copy, so the loaded archives are left as read. Names and the path go through printable before
 * they are shown.
 */
#include "showcommand.h"

#include "clioutput.h"
#include "codetables.h"
#include "command.h"
#include "datinput.h"
#include "modeljson.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const char HelpText[] = "Usage: htz-cli show FILE.dat [--json]\n"
                        "\n"
                        "Prints the archives of a .dat file: each archive with its name, time and\n"
                        "measurements, each measurement with its name, time, unit, number of\n"
                        "readings and statistics of the valid readings.\n"
                        "\n"
                        "  --json      the whole file as JSON, every reading included\n"
                        "  -h, --help  this help\n";

QString timeText(const QDateTime &time)
{
    // Milliseconds are kept in the text. A time that is not valid prints as "(no time)" instead of
    // an empty field.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                          : QStringLiteral("(no time)");
}

QString measurementLine(int index, const Measurement_T &measurement, const CodeTables &tables)
{
    // The archive is passed const, so the statistics are recomputed on a copy. After that,
    // numberCount is the number of valid readings shown as "valid".
    Measurement_T m = measurement;
    m.updateStatistics();
    const int valid = m.numberCount;
    const QString unit = tables.unitName(m.unit);
    // One arg() call: a name holding "%5" must not catch a later argument.
    QString line = QStringLiteral("  Measurement %1: %2  %3  unit %4  %5 readings (%6 valid)")
                       .arg(QString::number(index), printable(m.name), timeText(m.time),
                           unit.isEmpty() ? QStringLiteral("-") : unit, QString::number(m.readingCount),
                           QString::number(valid));
    // Max, min, average and spread are printed only when at least one reading was valid. Each is
    // narrowed to float before shortestFloatText formats it.
    if (valid > 0)
        line += QStringLiteral("  max %1  min %2  avg %3  spread %4")
                    .arg(shortestFloatText(float(m.maxValue)), shortestFloatText(float(m.minValue)),
                        shortestFloatText(float(m.avgValue)), shortestFloatText(float(m.spread)));
    return line + QLatin1Char('\n');
}

QString summary(const QString &path, const QList<Archive_T> &archives)
{
    const CodeTables tables;
    QString text
        = QStringLiteral("%1: %2 archive(s)\n").arg(printable(path), QString::number(archives.size()));
    for (int a = 0; a < archives.size(); ++a) {
        const Archive_T &archive = archives.at(a);
        // Archives are numbered a + 1 and measurements m + 1, so the first of each is shown as 1.
        text += QStringLiteral("Archive %1: %2  %3  %4 measurement(s)\n")
                    .arg(QString::number(a + 1), printable(archive.name), timeText(archive.time),
                        QString::number(archive.measurements.size()));
        for (int m = 0; m < archive.measurements.size(); ++m)
            text += measurementLine(m + 1, archive.measurements.at(m), tables);
    }
    return text;
}

QString json(const QList<Archive_T> &archives)
{
    QJsonArray array;
    for (const Archive_T &archive : archives)
        array.append(archiveToJson(archive));
    const QJsonObject root { { QStringLiteral("archives"), array } };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace

int runShow(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    parser.addOption(jsonOption);
    // helped is set when the help text was printed, which ends the command with success instead of
    // going on.
    bool helped = false;
    if (!parseCommandLine(parser, QStringLiteral("show"), QString::fromUtf8(HelpText), arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    // No file name, or two or more, is a usage error.
    if (parser.positionalArguments().size() != 1)
        return usageError(QStringLiteral("show"), QStringLiteral("expects exactly one FILE.dat"));

    const QString path = parser.positionalArguments().first();
    QList<Archive_T> archives;
    // A file that cannot be loaded ends the command with ExitFailure and prints nothing on
    // standard output.
    if (!loadDatFile(path, &archives))
        return ExitFailure;
    printOut(parser.isSet(jsonOption) ? json(archives) : summary(path, archives));
    return ExitOk;
}
