/*
 * Runs the download subcommand. It parses the options into a request, connects to the instrument
 * and, only when --range is given, first asks which record numbers it stores. It then fetches the
 * chosen or all records and decodes them into one archive. The .dat file is written only when the
 * transfer is complete, or when --keep-partial asks for it; with --append the existing archives
 * are loaded and rewritten with the new one last. parse returns -1 to continue, or the exit status
 * to end with, and each later failure ends through fail with exit status 1.
 */
#include "downloadcommand.h"

#include "appsettings.h"
#include "clioutput.h"
#include "command.h"
#include "datfile.h"
#include "datinput.h"
#include "devicecommand.h"
#include "linksession.h"
#include "outcomelanguage.h"
#include "protocol.h"
#include "recordcodec.h"
#include "recordfetch.h"
#include "serialhandle.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QLocale>
#include <optional>

namespace {

const char HelpText[]
    = "Usage: htz-cli download [--port PATH] [--range A-B] -o OUT.dat [--append] [--keep-partial]\n"
      "                        [--timeout SECONDS]\n"
      "\n"
      "Downloads the records stored on the instrument, all of them or those numbered A to B,\n"
      "into OUT.dat as one archive, named as HTZ-710 names a download (\"从设备上传\" and the\n"
      "date of the first record). Every record is checked against the numbers the instrument\n"
      "announced; records that arrive damaged are asked for again, up to three more times.\n"
      "The file is written only once every record is in: a download that stays incomplete or\n"
      "is interrupted names the missing numbers on stderr and leaves OUT.dat as it was.\n"
      "\n"
      "  -p, --port PATH       the instrument's serial port (default: the first free port\n"
      "                        with the USB identifiers of config.ini, as HTZ-710 finds it)\n"
      "  --range A-B           only the records numbered A to B (or N: only record N)\n"
      "  -o, --output OUT.dat  the file to write\n"
      "  --append              add the archive to the archives already in OUT.dat\n"
      "  --keep-partial        write the records that did arrive even when some are missing,\n"
      "                        as an archive marked \"（不完整）\" (the exit status is still 1)\n"
      "  --timeout SECONDS     give up when the instrument makes no progress this long\n"
      "                        (default 5)\n"
      "  -h, --help            this help\n"
      "\n"
      "Exit status: 0 done, 1 the port or the instrument failed, records are missing or the\n"
      "file could not be written (one line on stderr), 2 wrong usage.\n";

// The download options on top of the shared transfer ones, whose device and range members
// parseTransferCommand fills.
struct DownloadRequest : TransferOptions
{
    QString output;
    bool append = false;
    bool keepPartial = false;
};

// Registers the download-only options before the shared parse so that it accepts them. Returns the
// exit status to end with (help or a usage error), or -1 once *request is complete.
int parse(const QStringList &arguments, DownloadRequest *request)
{
    const QString command = QStringLiteral("download");
    QCommandLineParser parser;
    const QCommandLineOption outputOption(
        { QStringLiteral("o"), QStringLiteral("output") }, QString(), QStringLiteral("OUT.dat"));
    const QCommandLineOption appendOption(QStringLiteral("append"));
    const QCommandLineOption keepPartialOption(QStringLiteral("keep-partial"));
    parser.addOptions({ outputOption, appendOption, keepPartialOption });
    if (const int exit
        = parseTransferCommand(parser, command, QString::fromUtf8(HelpText), arguments, request);
        exit >= 0)
        return exit;
    // Checked only after the shared parse has returned -1, so that a help or usage result from it
    // comes first.
    if (parser.value(outputOption).isEmpty())
        return usageError(command, QStringLiteral("needs an output file: -o OUT.dat"));
    request->output = parser.value(outputOption);
    request->append = parser.isSet(appendOption);
    request->keepPartial = parser.isSet(keepPartialOption);
    return -1;
}

// The stored bounds are added only when the instrument's report was understood and holds at least
// one record. For stored 1 to 8, the message ends in " (it holds 1 to 8)".
QString noRecordsInRange(const NumberRange &range, const StoredRange &stored)
{
    QString message = QStringLiteral("the instrument holds no records numbered %1").arg(rangeText(range));
    if (stored.known && stored.end > 0)
        message += QStringLiteral(" (it holds %1 to %2)").arg(stored.start).arg(stored.end);
    return message;
}

// Without --append, or when OUT.dat does not exist yet, the list starts empty and the file is
// replaced by this single archive. With --append, a file that exists but cannot be loaded stops
// the save before anything is written.
bool save(const DownloadRequest &request, const Archive_T &archive)
{
    QList<Archive_T> archives;
    if (request.append && QFileInfo::exists(request.output) && !loadDatFile(request.output, &archives))
        return false;
    archives.append(archive);
    QString error;
    if (!writeDatFile(request.output, archives, &error)) {
        fail(QStringLiteral("%1: cannot write the file: %2").arg(request.output, error));
        return false;
    }
    // first() and last() need at least one measurement; runDownload reaches report only after
    // received > 0.
    printOut(QStringLiteral("%1: %2 record(s), numbers %3 to %4, as archive %5\n")
                 .arg(request.output)
                 .arg(archive.measurements.size())
                 .arg(archive.measurements.first().name, archive.measurements.last().name, archive.name));
    return true;
}

int report(const DownloadRequest &request, const TransferOutcome_T &outcome, const Archive_T &archive)
{
    // The && short-circuits, so an incomplete transfer without --keep-partial never calls save and
    // OUT.dat stays as it was.
    const bool written = (outcome.isComplete() || request.keepPartial) && save(request, archive);
    const QString told = cliWording(request.device.timeoutMs).records(outcome);
    if (outcome.isComplete()) {
        // A complete transfer is silent unless some records had to be asked for again.
        if (!outcome.repeated.isEmpty())
            printOut(told + QLatin1Char('\n'));
        return written ? ExitOk : ExitFailure;
    }
    // An incomplete transfer always ends in failure, and the message says whether the records that
    // did arrive were written.
    const QString kept = written ? QStringLiteral("the records read are in %1").arg(request.output)
                                 : QStringLiteral("%1 left as it was").arg(request.output);
    return fail(QStringLiteral("%1 (%2)").arg(told, kept));
}

} // namespace

int runDownload(const QStringList &arguments)
{
    DownloadRequest request;
    const int parsed = parse(arguments, &request);
    if (parsed >= 0)
        return parsed;
    // The session outlives the connection whose signals it receives.
    LinkSession session(request.device.timeoutMs);
    SerialHandle handle(QStringLiteral("htz-cli"));
    const OutcomeLanguage language(defaultLanguage(QLocale::system()));
    if (!connectInstrument(handle, session, request.device))
        return ExitFailure;

    // Drops whatever arrived while connecting, so it is not taken for record data.
    handle.clearReaddataList();
    StoredRange stored;
    // The stored range is used only to word the error when the requested range turns out to be
    // empty.
    if (request.range) {
        if (!askForStoredRange(handle, session, &stored))
            return fail(session.error());
        // Whatever came with the report is not part of the range.
        handle.clearReaddataList();
    }
    const FetchedRecords fetched = fetchRecords(handle, session,
        request.range ? Protocol::recordRange(request.range->first, request.range->last)
                      : Protocol::allRecords());
    const std::optional<TransferOutcome_T> &outcome = fetched.outcome;
    if (!outcome)
        return fail(session.error());

    // A complete transfer of nothing for an explicit range means the instrument holds none of
    // those numbers.
    if (outcome->received == 0 && outcome->isComplete() && request.range)
        return fail(noRecordsInRange(*request.range, stored));
    Archive_T archive(Qt::Uninitialized);
    // Decoding is skipped when nothing arrived, as there is no archive to read back.
    if (outcome->received > 0 && !decodeArchive(fetched.archive, &archive))
        return fail(QStringLiteral("the downloaded records could not be read back"));
    // Nothing arrived: without a range, or when the transfer itself did not complete.
    if (outcome->received == 0)
        return fail(cliWording(request.device.timeoutMs).records(*outcome));
    return report(request, *outcome, archive);
}
