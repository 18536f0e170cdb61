/*
 * Runs the export subcommand and provides the writers, settings and language helpers that the
 * header shares with other commands. runExport checks every option, loads the .dat file, picks the
 * measurement for --pdf, reads the settings and installs the translation before it writes
 * anything. It then writes CSV, JSON, workbook and PDF in that order. A failed write stops the
 * later ones but leaves earlier files in place. QuietStderr silences the workbook library's own
 * stderr output, so that each failure is reported as one line.
 */
#include "exportcommand.h"

#include "appsettings.h"
#include "clioutput.h"
#include "command.h"
#include "datinput.h"
#include "excelexport.h"
#include "pdfreport.h"
#include "readingexport.h"
#include "traceabilityblock.h"
#include "verificationfiles.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char HelpText[] = "Usage: htz-cli export FILE.dat --xlsx OUT.xlsx [--config FILE] [--language zh|en]\n"
                        "       htz-cli export FILE.dat --pdf OUT.pdf --archive I --measurement J\n"
                        "                      [--config FILE] [--language zh|en]\n"
                        "       htz-cli export FILE.dat --csv OUT.csv [--excel]\n"
                        "       htz-cli export FILE.dat --json OUT.json\n"
                        "\n"
                        "Writes the reports HTZ-710 exports, without the window: all archives as an\n"
                        "Excel workbook (one worksheet per archive), or one measurement as a PDF test\n"
                        "report with its charts, with the labels HTZ-710 would write in its language.\n"
                        "Or every reading of the file as one CSV row or JSON object, with its archive,\n"
                        "measurement and settings (columns: see the README).\n"
                        "Any of them may be written in one run.\n"
                        "\n"
                        "  --xlsx OUT.xlsx    the workbook to write\n"
                        "  --csv OUT.csv      the readings as CSV (RFC 4180: UTF-8, ',' between fields)\n"
                        "  --excel            the CSV for a spreadsheet that writes decimal commas:\n"
                        "                     ';' between fields, ',' in numbers, a UTF-8 byte order mark\n"
                        "  --json OUT.json    the readings as a JSON array of objects\n"
                        "  --pdf OUT.pdf      the test report to write\n"
                        "  --archive I        the report's archive, counted from 1 as 'show' lists them\n"
                        "  --measurement J    the report's measurement in that archive, counted from 1\n"
                        "  --config FILE      HTZ-710's settings file (config.cfg): the language, and the\n"
                        "                     logo, company, tester and charts of the report; without it\n"
                        "                     the system's language, no logo, \"company\", \"tester\" and\n"
                        "                     both charts\n"
                        "  --language zh|en   the labels' language, whatever the settings file says\n"
                        "  -h, --help         this help\n";

// The command name used in every usage message of this file.
const QString CommandName = QStringLiteral("export");

// Filled only when --pdf is given; otherwise the indexes stay 0.
struct ReportChoice
{
    QString pdfPath;
    int archive = 0; // 1-based
    int measurement = 0; // 1-based
};

// libxlsxwriter prints its own note of a failure on stderr; the command
// reports it itself, on one line, with the library's reason.
class QuietStderr
{
public:
    QuietStderr()
    {
        // Flushing first makes text already buffered go to the real stderr rather than to
        // /dev/null.
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        // Redirects only when both the saved copy and /dev/null were obtained; otherwise stderr is
        // left as it was.
        if (saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        // dup2 has made its own copy of the descriptor, so this one is no longer needed.
        if (null >= 0)
            close(null);
    }
    ~QuietStderr()
    {
        // Flushes what the library wrote while silenced, so it goes to /dev/null and not to the
        // restored stderr.
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    // A copy would hold the same saved descriptor, and both destructors would restore and close
    // it.
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    // Stays -1 when dup failed; the destructor then leaves stderr alone.
    int saved = -1;
};

// Writes CSV, then JSON; when the CSV fails, it reports the failure and does not try the JSON.
bool writeReadingTables(const QCommandLineParser &parser, const QCommandLineOption &csvOption,
    const QCommandLineOption &excelOption, const QCommandLineOption &jsonOption,
    const QList<Archive_T> &archives)
{
    QString error;
    if (parser.isSet(csvOption)) {
        // --excel selects the spreadsheet dialect; runExport refuses --excel without --csv.
        const CsvDialect dialect = parser.isSet(excelOption) ? CsvDialect::Spreadsheet : CsvDialect::Standard;
        if (!writeReadingsCsv(parser.value(csvOption), archives, dialect, &error)) {
            fail(QStringLiteral("%1: cannot write the CSV file: %2").arg(parser.value(csvOption), error));
            return false;
        }
    }
    if (parser.isSet(jsonOption) && !writeReadingsJson(parser.value(jsonOption), archives, &error)) {
        fail(QStringLiteral("%1: cannot write the JSON file: %2").arg(parser.value(jsonOption), error));
        return false;
    }
    return true;
}

} // namespace

bool writeWorkbook(const QString &path, const QList<Archive_T> &archives, QString *error)
{
    QString why;
    bool written = false;
    {
        // The block ends QuietStderr's scope, so stderr is restored before the caller prints the
        // error.
        const QuietStderr quiet;
        written = writeExcelWorkbook(path, archives, &why, workbookTraceability(userDataDir()));
    }
    // The message is only composed here; the caller prints it.
    if (!written)
        *error = QStringLiteral("%1: cannot write the workbook: %2").arg(path, why);
    return written;
}

// The main window's settings before it reads its file (the language from the
// system's), or the file's.
bool reportSettings(const QString &configPath, AppSettings *settings)
{
    *settings = mainWindowDefaults(QCoreApplication::applicationDirPath(), QLocale::system());
    // An unset --config gives an empty value, so the defaults stand.
    if (configPath.isEmpty())
        return true;
    // Any result other than Applied is refused, even though loading may already have changed
    // *settings.
    if (loadConfigFile(configPath, settings) != ConfigFileResult::Applied) {
        fail(QStringLiteral("%1: not a usable settings file").arg(configPath));
        return false;
    }
    return true;
}

QCommandLineOption languageOption()
{
    // A fresh object on each call works for lookups, because QCommandLineParser matches options by
    // their names.
    return QCommandLineOption(QStringLiteral("language"), QString(), QStringLiteral("zh|en"));
}

int chosenLanguage(const QCommandLineParser &parser, const QString &command, int fallback)
{
    // Returns -1 after a usage error, never a language, for anything but zh or en.
    if (!parser.isSet(languageOption()))
        return fallback;
    const QString name = parser.value(languageOption());
    if (name == QLatin1String("zh"))
        return SettingsLanguage::Chinese;
    if (name == QLatin1String("en"))
        return SettingsLanguage::English;
    usageError(command, QStringLiteral("--language takes zh or en"));
    return -1;
}

// The window's texts in `language`, from the translation files beside the
// program. Without them the labels would come out half in the source
// language, so a missing file ends the command.
bool installLanguage(int language, QTranslator *translator)
{
    // Any language other than English loads ZH.qm.
    const QString file = QLatin1String(language == SettingsLanguage::English ? "EN.qm" : "ZH.qm");
    const QString dir = QCoreApplication::applicationDirPath();
    if (!translator->load(file, dir)) {
        fail(QStringLiteral("%1/%2: cannot load the texts of the report's language").arg(dir, file));
        return false;
    }
    // The translator must outlive the report writing; runExport keeps it on its stack until it
    // returns.
    QCoreApplication::installTranslator(translator);
    return true;
}

bool writeReport(const QString &pdfPath, const Measurement_T &measurement, const AppSettings &settings,
    QString *error, QStringList *traceability)
{
    // No notes: they are typed into the window. The verification log is the
    // user's, whatever settings file gives the report's names.
    const PdfReportContent content = pdfReportContent(measurement, settings, QString(), userDataDir());
    // Filled before writing, so the caller gets the block even when the PDF cannot be written.
    if (traceability)
        *traceability = content.traceability;
    QString why;
    if (!writePdfReport(pdfPath, content, &why)) {
        *error = QStringLiteral("%1: cannot write the report: %2").arg(pdfPath, why);
        return false;
    }
    return true;
}

namespace {

// The measurement the report is about; null after saying why there is none.
const Measurement_T *chosenMeasurement(
    const QString &datPath, const QList<Archive_T> &archives, const ReportChoice &choice)
{
    // Both indexes are 1-based: --archive 2 --measurement 3 picks archives[1].measurements[2].
    if (choice.archive < 1 || choice.archive > archives.size()) {
        fail(QStringLiteral("%1: no archive %2 (the file has %3)")
                 .arg(datPath)
                 .arg(choice.archive)
                 .arg(archives.size()));
        return nullptr;
    }
    const QList<Measurement_T> &measurements = archives.at(choice.archive - 1).measurements;
    if (choice.measurement < 1 || choice.measurement > measurements.size()) {
        fail(QStringLiteral("%1: archive %2 has no measurement %3 (it has %4)")
                 .arg(datPath)
                 .arg(choice.archive)
                 .arg(choice.measurement)
                 .arg(measurements.size()));
        return nullptr;
    }
    // Points into archives, so it stays valid only while that list is neither changed nor
    // destroyed.
    return &measurements.at(choice.measurement - 1);
}

// Zero and negative numbers pass here and are refused later by chosenMeasurement.
bool parseIndex(const QString &text, int *index)
{
    bool ok = false;
    *index = text.toInt(&ok);
    return ok;
}

} // namespace

int runExport(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption xlsxOption(QStringLiteral("xlsx"), QString(), QStringLiteral("OUT.xlsx"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"), QString(), QStringLiteral("OUT.pdf"));
    const QCommandLineOption archiveOption(QStringLiteral("archive"), QString(), QStringLiteral("I"));
    const QCommandLineOption measurementOption(QStringLiteral("measurement"), QString(), QStringLiteral("J"));
    const QCommandLineOption configOption(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption csvOption(QStringLiteral("csv"), QString(), QStringLiteral("OUT.csv"));
    const QCommandLineOption excelOption(QStringLiteral("excel"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QString(), QStringLiteral("OUT.json"));
    parser.addOptions({ xlsxOption, pdfOption, archiveOption, measurementOption, configOption, csvOption,
        excelOption, jsonOption, languageOption() });
    bool helped = false;
    // Usage errors end with exit status 2; --help prints the help and ends with 0.
    if (!parseCommandLine(parser, CommandName, QString::fromUtf8(HelpText), arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    if (parser.positionalArguments().size() != 1)
        return usageError(CommandName, QStringLiteral("expects exactly one FILE.dat"));
    // At least one output is needed; any combination of the four may be given.
    if (!parser.isSet(xlsxOption) && !parser.isSet(pdfOption) && !parser.isSet(csvOption)
        && !parser.isSet(jsonOption))
        return usageError(CommandName,
            QStringLiteral("needs --xlsx OUT.xlsx, --pdf OUT.pdf, --csv OUT.csv or --json OUT.json"));
    if (parser.isSet(excelOption) && !parser.isSet(csvOption))
        return usageError(CommandName, QStringLiteral("--excel goes with --csv"));
    // Checks --language as a usage error before any file is read; the fallback 0 is discarded, and
    // the value is chosen again once the settings are known.
    if (chosenLanguage(parser, CommandName, 0) < 0)
        return ExitUsage;

    ReportChoice report;
    const bool wantsPdf = parser.isSet(pdfOption);
    // --archive and --measurement are required and checked as whole numbers only with --pdf, and
    // refused without it.
    if (wantsPdf) {
        if (!parser.isSet(archiveOption) || !parser.isSet(measurementOption))
            return usageError(CommandName, QStringLiteral("--pdf needs --archive I and --measurement J"));
        if (!parseIndex(parser.value(archiveOption), &report.archive)
            || !parseIndex(parser.value(measurementOption), &report.measurement))
            return usageError(CommandName, QStringLiteral("--archive and --measurement take whole numbers"));
        report.pdfPath = parser.value(pdfOption);
    } else if (parser.isSet(archiveOption) || parser.isSet(measurementOption)) {
        return usageError(CommandName, QStringLiteral("--archive and --measurement go with --pdf"));
    }

    const QString datPath = parser.positionalArguments().first();
    QList<Archive_T> archives;
    if (!loadDatFile(datPath, &archives))
        return ExitFailure;
    // Everything the reports need is checked before anything is written, so a
    // wrong index, settings file or language leaves no half result.
    const Measurement_T *measurement = nullptr;
    // The assignment inside the condition keeps the pointer for writeReport.
    if (wantsPdf && !(measurement = chosenMeasurement(datPath, archives, report)))
        return ExitFailure;
    AppSettings settings;
    if (!reportSettings(parser.value(configOption), &settings))
        return ExitFailure;
    QTranslator translator;
    // --language wins over the settings file's language, which itself defaults to the system's.
    // The translation is loaded even when only CSV or JSON is written, so a missing .qm file fails
    // those too.
    if (!installLanguage(chosenLanguage(parser, CommandName, settings.language), &translator))
        return ExitFailure;

    if (!writeReadingTables(parser, csvOption, excelOption, jsonOption, archives))
        return ExitFailure;
    QString error;
    if (parser.isSet(xlsxOption) && !writeWorkbook(parser.value(xlsxOption), archives, &error))
        return fail(error);
    QStringList traceability;
    if (wantsPdf && !writeReport(report.pdfPath, *measurement, settings, &error, &traceability))
        return fail(error);
    // Empty unless a PDF was written, so the block goes to stdout only after a successful report.
    if (!traceability.isEmpty())
        printOut(traceability.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    return ExitOk;
}
