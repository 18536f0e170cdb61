/*
 * Implements two commands. verify parses its options, loads the reference blocks and finds the one
 * asked for, then reads the instrument's settings and stops early when the instrument's unit
 * differs from the block's. It then takes impacts through a VerificationRun, evaluates them,
 * prints the result and appends it to the verification log, and its exit status tells PASS, FAIL
 * or unit mismatch. verifications reads the same log and prints it as CSV or one line per entry.
 * verify uses two LinkSessions in turn: one with the settings timeout and one with the impact
 * wait.
 */
#include "verifycommand.h"

#include "clioutput.h"
#include "codetables.h"
#include "command.h"
#include "devicecommand.h"
#include "linksession.h"
#include "portidentity.h"
#include "serialhandle.h"
#include "settingsmessages.h"
#include "verificationfiles.h"
#include "verificationlog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTranslator>
#include <cstdio>

namespace {

const char VerifyHelp[]
    = "Usage: htz-cli verify --block ID [--impacts N] [--port PATH] [--timeout SECONDS] [--wait SECONDS]\n"
      "\n"
      "Verifies the instrument on a reference block (see 'htz-cli blocks'): reads the\n"
      "instrument's settings, then takes the next N impacts it sends, prints each as it\n"
      "arrives, and compares their mean with the block's certified value. The result goes\n"
      "into the verification log in the data folder, as HTZ-710 records it.\n"
      "An impact the instrument could not read (dashes) is passed over: make another.\n"
      "\n"
      "  --block ID           the reference block\n"
      "  --impacts N          impacts to take, 1 to 99 (default 5)\n"
      "  -p, --port PATH      the instrument's serial port (default: the first free port\n"
      "                       with the instrument's USB identifiers)\n"
      "  --timeout SECONDS    give up when the instrument does not answer the settings\n"
      "                       request this long (default 5)\n"
      "  --wait SECONDS       give up when no impact comes this long (default 300)\n"
      "  -h, --help           this help\n"
      "\n"
      "Exit status: 0 PASS, 3 FAIL, 4 the instrument measures in another unit than the\n"
      "block, 1 no instrument, the port, a file or the log failed, 2 wrong usage.\n";

const char VerificationsHelp[] = "Usage: htz-cli verifications [--csv]\n"
                                 "\n"
                                 "Lists the verification log of the data folder, oldest first.\n"
                                 "\n"
                                 "  --csv        the whole log as CSV (UTF-8, CRLF) on standard output\n"
                                 "  -h, --help   this help\n"
                                 "\n"
                                 "Exit status: 0 done, 1 the log cannot be read, 2 wrong usage.\n";

constexpr int kDefaultWaitSeconds = 300;

// The defaults hold until parseVerify replaces them with the options that were given.
struct VerifyRequest
{
    DeviceOptions device;
    QString blockId;
    int impacts = kDefaultVerificationImpacts;
    int waitMs = kDefaultWaitSeconds * 1000;
};

// An option that was not given leaves *value unchanged and passes. A given value must parse as an
// integer from 1 to largest. With largest 99, "0", "abc" and "100" all fail and leave *value
// unchanged.
bool readCount(const QCommandLineParser &parser, const QCommandLineOption &option, int largest, int *value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int number = parser.value(option).toInt(&ok);
    if (!ok || number < 1 || number > largest)
        return false;
    *value = number;
    return true;
}

int parseVerify(const QStringList &arguments, VerifyRequest *request)
{
    const QString command = QStringLiteral("verify");
    QCommandLineParser parser;
    const QCommandLineOption block(QStringLiteral("block"), QString(), QStringLiteral("ID"));
    const QCommandLineOption impacts(QStringLiteral("impacts"), QString(), QStringLiteral("N"));
    const QCommandLineOption wait(QStringLiteral("wait"), QString(), QStringLiteral("SECONDS"));
    parser.addOptions({ block, impacts, wait });
    // A non-negative result is an exit status to return at once, as after help or a usage error.
    if (const int exit
        = parseDeviceCommand(parser, command, QString::fromUtf8(VerifyHelp), arguments, &request->device);
        exit >= 0)
        return exit;
    // A missing --block and a --block with an empty value both read as an empty string, so both
    // get this error.
    if (parser.value(block).isEmpty())
        return usageError(command, QStringLiteral("needs a reference block: --block ID"));
    request->blockId = parser.value(block);
    if (!readCount(parser, impacts, kMostVerificationImpacts, &request->impacts))
        return usageError(command, QStringLiteral("--impacts takes a whole number from 1 to 99"));
    int waitSeconds = kDefaultWaitSeconds;
    // The wait is capped at 24 hours, which is 86400 s, so waitSeconds * 1000 stays at most
    // 86,400,000 and fits in an int.
    if (!readCount(parser, wait, 24 * 3600, &waitSeconds))
        return usageError(command, QStringLiteral("--wait takes a whole number of seconds from 1"));
    request->waitMs = waitSeconds * 1000;
    // The value -1 tells runVerify to go on with the filled request.
    return -1;
}

// The findings in English where the translation is there; in the source texts otherwise.
void useEnglishTexts(QTranslator *translator)
{
    if (translator->load(QStringLiteral("EN.qm"), QCoreApplication::applicationDirPath()))
        QCoreApplication::installTranslator(translator);
}

QString unitName(quint8 unit)
{
    return CodeTables().unitName(unit);
}

void say(const QString &line)
{
    printOut(line + QLatin1Char('\n'));
    // Standard output is flushed after every line, so each impact shows while the user is still
    // measuring, even when the output is piped.
    std::fflush(stdout);
}

// The settings the connect asks for; none after reporting why.
std::optional<DeviceSettings_T> readSettings(SerialHandle &handle, const DeviceOptions &device)
{
    LinkSession session(device.timeoutMs);
    std::optional<DeviceSettings_T> settings;
    const QMetaObject::Connection watch
        = QObject::connect(&handle, &SerialHandle::updateSetting, &handle, [&](const QByteArray &block) {
              settings = parseSettingsBlock(block);
              if (settings)
                  session.finish();
          });
    // session.run is reached only when connectInstrument succeeds, and settings are returned only
    // when both succeed.
    const bool read = connectInstrument(handle, session, device) && session.run();
    QObject::disconnect(watch);
    // On a false result, the session's error is printed only when the session itself reports a
    // failure.
    if (!read && session.failed())
        fail(session.error());
    return read ? settings : std::nullopt;
}

// Takes impacts until the run is complete; false after reporting why not.
bool takeImpacts(SerialHandle &handle, VerificationRun *run, int waitMs)
{
    // This is a separate session whose silence limit is the impact wait, not the settings timeout,
    // and whose silence message names that wait in seconds.
    LinkSession session(waitMs);
    session.setSilenceMessage(QStringLiteral("no impact for %1 s").arg(waitMs / 1000));
    // Port state changes are passed on to the session while impacts are awaited.
    QObject::connect(
        &handle, &SerialHandle::updateCOMInfo, &handle, [&session](int open) { session.portState(open); });
    QObject::connect(&handle, &SerialHandle::updateLiveData, &handle, [&](const MeasureData_T &reading) {
        // Every reading is passed to session.heard before it is judged, whether or not it can be
        // read.
        session.heard();
        // The number is one more than the impacts already taken. It is counted before take, so the
        // line printed names the place this reading fills, out of impactsWanted.
        const int number = run->impacts().size() + 1;
        const QString shown = reading.valueText() + QLatin1Char(' ') + unitName(quint8(reading.unit));
        switch (run->take(reading)) {
        // An unreadable impact returns at once, before the completeness check, after asking for
        // another impact.
        case VerificationRun::Taken::Unreadable:
            say(QStringLiteral("impact not readable (%1): make another").arg(printable(reading.valueText())));
            return;
        // A reading in another unit is still printed with its number, marked as not in the block's
        // unit, and then reaches the completeness check like a taken impact.
        case VerificationRun::Taken::WrongUnit:
            say(QStringLiteral("impact %1/%2: %3, not in the block's unit")
                    .arg(number)
                    .arg(run->impactsWanted())
                    .arg(shown));
            break;
        case VerificationRun::Taken::Impact:
        case VerificationRun::Taken::Complete:
            say(QStringLiteral("impact %1/%2: %3").arg(number).arg(run->impactsWanted()).arg(shown));
            break;
        }
        // The session is finished only once the run holds all the impacts it wants, and that ends
        // run() below with success.
        if (run->isComplete())
            session.finish();
    });
    if (session.run())
        return true;
    fail(session.error());
    return false;
}

void printResult(const VerificationRecord_T &record)
{
    const QString unit = unitName(record.block.unit);
    QStringList impacts;
    for (const double impact : record.impacts)
        impacts.append(blockFigure(impact));
    say(QStringLiteral("Impacts: %1 %2").arg(impacts.join(QLatin1Char(' ')), unit));
    // %4 appears three times and each is filled with the unit. The numbers use the record's
    // decimals, so with decimals 1 a spread of 12.34 prints as "12.3".
    say(QStringLiteral("Mean %1 %4, deviation %2 %4, spread %3 %4")
            .arg(verificationNumber(record.mean, record.decimals),
                verificationDeviation(record.deviation, record.decimals),
                QString::number(record.spread, 'f', record.decimals), unit));
    // The findings are printed after the verdict, one per line.
    say(record.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"));
    for (const QString &finding : record.findings)
        say(finding);
}

InstrumentIdentity_T identityOf(const SerialHandle &handle)
{
    // The instrument's identity is looked up from the port path taken from the handle's port
    // override.
    return portIdentity(portPath(handle.portOverride()));
}

} // namespace

int runVerify(const QStringList &arguments)
{
    VerifyRequest request;
    const int parsed = parseVerify(arguments, &request);
    if (parsed >= 0)
        return parsed;
    // The translator lives until runVerify returns, so texts looked up during the run and the
    // evaluation are translated when EN.qm was loaded.
    QTranslator translator;
    useEnglishTexts(&translator);
    VerificationFiles files;
    QList<ReferenceBlock_T> blocks;
    if (!verificationFiles(&files) || !loadReferenceBlocks(files.blocksFile, &blocks))
        return ExitFailure;
    const std::optional<ReferenceBlock_T> block = findReferenceBlock(blocks, request.blockId);
    // The message names the id that was asked for, passed through printable.
    if (!block)
        return fail(QStringLiteral("no reference block '%1' (see 'htz-cli blocks list')")
                        .arg(printable(request.blockId)));

    SerialHandle handle(QStringLiteral("htz-cli"));
    const std::optional<DeviceSettings_T> settings = readSettings(handle, request.device);
    if (!settings)
        return ExitFailure;
    // The unit is checked before any impact is asked for, and the message names the unit the
    // instrument must be set to.
    if (settings->unit != block->unit) {
        fail(QStringLiteral(
            "the instrument measures in %1, block %2 is certified in %3: set the instrument to %3")
                 .arg(unitName(settings->unit), printable(block->id), unitName(block->unit)));
        return ExitUnitMismatch;
    }
    // The impact count is filled in a second arg call because it is an int, while the first call
    // takes four strings.
    say(QStringLiteral("Block %1: %2 %3 ±%4. Make %5 impacts on the block.")
            .arg(printable(block->id), blockFigure(block->value), unitName(block->unit),
                blockFigure(block->tolerance))
            .arg(request.impacts));

    VerificationRun run(*block, request.impacts);
    if (!takeImpacts(handle, &run, request.waitMs))
        return ExitFailure;
    // Only the run's impacts are evaluated. The record then gets the operator, the instrument's
    // identity and the settings read at the start, so the log shows how the instrument was set.
    const VerificationOutcome_T outcome = evaluateVerification(*block, run.impacts(), QDate::currentDate());
    VerificationRecord_T record = verificationRecord(run, outcome, QDateTime::currentDateTime());
    record.operatorName = files.operatorName;
    record.instrument = identityOf(handle);
    record.source = QStringLiteral("instrument");
    record.material = settings->material;
    record.scaleKind = settings->scaleKind;
    record.impactDevice = settings->impactDevice;
    record.impactDirection = settings->impactDirection;
    record.unit = settings->unit;
    printResult(record);
    QString error;
    // A log that cannot be written ends with the failure exit, even when the verification passed.
    if (!appendVerification(files.logFile, record, &error))
        return fail(QStringLiteral("the verification was not recorded: ") + error);
    say(QStringLiteral("Recorded in %1").arg(files.logFile));
    // Unit mismatch is tested before the verdict, so ExitUnitMismatch takes priority over
    // ExitVerificationFailed.
    if (outcome.unitMismatch)
        return ExitUnitMismatch;
    if (!outcome.passed())
        return ExitVerificationFailed;
    return ExitOk;
}

int runVerifications(const QStringList &arguments)
{
    const QString command = QStringLiteral("verifications");
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("csv"));
    parser.addOption(csv);
    if (const int exit = parseOptionsOnly(parser, command, QString::fromUtf8(VerificationsHelp), arguments);
        exit >= 0)
        return exit;
    VerificationFiles files;
    if (!verificationFiles(&files))
        return ExitFailure;
    VerificationLog_T log;
    QString error;
    if (!readVerificationLog(files.logFile, &log, &error))
        return fail(error);
    // Damaged entries are skipped but counted. The warning goes to stderr, so standard output
    // holds only the CSV or the list.
    if (log.damaged > 0)
        std::fprintf(
            stderr, "htz-cli: %d damaged entries of %s skipped\n", log.damaged, qPrintable(files.logFile));
    if (parser.isSet(csv)) {
        const QByteArray bytes = verificationsCsv(log.entries);
        // The CSV bytes are written as they are with fwrite, without the newline that say would
        // add.
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return ExitOk;
    }
    if (log.entries.isEmpty()) {
        say(QStringLiteral("No verifications recorded (%1).").arg(files.logFile));
        return ExitOk;
    }
    const CodeTables codes;
    for (const VerificationRecord_T &entry : log.entries) {
        // All nine values are filled in one arg call, so text from an entry cannot fill a later
        // placeholder. The time is shown to the minute.
        say(QStringLiteral("%1  %2  %3 %4 %5  mean %6  %7  %8  %9")
                .arg(entry.time.toString(QStringLiteral("yyyy-MM-dd HH:mm")), printable(entry.block.id),
                    blockFigure(entry.block.value), codes.unitName(entry.block.unit),
                    QStringLiteral("±") + blockFigure(entry.block.tolerance),
                    verificationNumber(entry.mean, entry.decimals),
                    entry.passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
                    codes.impactDeviceName(entry.impactDevice), printable(entry.operatorName)));
    }
    return ExitOk;
}
