/*
 * Turns the simulator's command line into a SimOptions, checking each value against its allowed
 * range before the simulator starts. Numeric options are IntOptions, each a Qt option paired with
 * inclusive bounds. Small readers handle number lists, cut points, reference block values and
 * picture sizes. Each reader leaves its target untouched when its option is absent, so defaults
 * already in SimOptions survive. parseOptions registers the options, handles help and stray
 * arguments, then reads them in a fixed chain that stops at the first bad value, leaving its
 * message in error.
 */
#include "simoptions.h"

#include "recordgenerator.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>

namespace sim {

namespace {
// Shown by --help above the option list; the command list describes what the simulator reads on
// standard input.
const QString description = QStringLiteral(
    "Plays the HTZ-710 hardness tester on a pseudo-terminal. The first line of output is the path of\n"
    "the serial port to open. It answers the main program and flashtool, and takes firmware\n"
    "upgrades. Commands on standard input:\n"
    "  live [TEXT]   send a live reading (TEXT as shown, e.g. 345.6 or -----; random if omitted)\n"
    "  screenshot    send the current screen\n"
    "  status        print the settings and what is stored\n"
    "  quit          end the simulator");

// A numeric option with the inclusive range that readInt accepts.
struct IntOption
{
    QCommandLineOption option;
    int smallest;
    int largest;
};

// Returns true and leaves *value alone when the option is not given, so the caller's default
// stays. A value that does not parse, or lies outside the range, fails with a message naming the
// option's first name: --records 70000 gives "--records takes a whole number from 0 to 65535".
bool readInt(const QCommandLineParser &parser, const IntOption &wanted, int *value, QString *error)
{
    const QString name = wanted.option.names().constFirst();
    if (!parser.isSet(wanted.option))
        return true;
    bool ok = false;
    const int parsed = parser.value(wanted.option).toInt(&ok);
    if (!ok || parsed < wanted.smallest || parsed > wanted.largest) {
        *error = QStringLiteral("--%1 takes a whole number from %2 to %3")
                     .arg(name)
                     .arg(wanted.smallest)
                     .arg(wanted.largest);
        return false;
    }
    *value = parsed;
    return true;
}

// Upper bound for each side of --picture-size.
constexpr int largestPictureSide = 4096;

// "N" or "N,M,...": frame or record numbers from 1.
bool readNumbers(
    const QCommandLineParser &parser, const QCommandLineOption &option, QSet<int> *numbers, QString *error)
{
    if (!parser.isSet(option))
        return true;
    // Numbers enter the set as they are read, so duplicates collapse. An empty item, such as the
    // one after a trailing comma, does not parse and fails the whole option, though items before
    // it may already be in the set.
    for (const QString &item : parser.value(option).split(QLatin1Char(','))) {
        bool ok = false;
        const int number = item.trimmed().toInt(&ok);
        if (!ok || number < 1) {
            *error = QStringLiteral("--%1 takes numbers from 1, separated by commas")
                         .arg(option.names().constFirst());
            return false;
        }
        numbers->insert(number);
    }
    return true;
}

// "N:B": frame N cut after B bytes, B from 1 to 4 being the header's own bytes.
bool readCut(
    const QCommandLineParser &parser, const QCommandLineOption &option, LinkOptions *link, QString *error)
{
    if (!parser.isSet(option))
        return true;
    // The digit counts keep both captures within int, so toInt cannot fail after a match. A failed
    // match yields 0 and 0, which the check below rejects along with zero values.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^(\\d{1,9}):(\\d{1,5})$")).match(parser.value(option));
    const int frame = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int bytes = match.hasMatch() ? match.captured(2).toInt() : 0;
    // "5:3" passes, giving cutFrame 5 and cutAfter 3; "0:3", "5:" and "5-3" fail.
    if (frame < 1 || bytes < 1) {
        *error = QStringLiteral("--cut-frame takes N:B, frame N from 1 cut after B bytes (e.g. 5:3)");
        return false;
    }
    link->cutFrame = frame;
    link->cutAfter = bytes;
    return true;
}

// "VALUE" or "VALUE:SCATTER", both positive numbers.
bool readBlock(
    const QCommandLineParser &parser, const QCommandLineOption &option, SimOptions *options, QString *error)
{
    if (!parser.isSet(option))
        return true;
    // "450" gives one part and keeps the scatter already in options; "450:3" gives two and parses
    // the second; three or more parts are rejected below.
    const QStringList parts = parser.value(option).split(QLatin1Char(':'));
    bool valueOk = false;
    // With one part there is no scatter text to parse, so it counts as parsed.
    bool scatterOk = parts.size() == 1;
    const double value = parts.first().toDouble(&valueOk);
    const double scatter = parts.size() == 2 ? parts.last().toDouble(&scatterOk) : options->blockScatter;
    // The value must be above 0 and at most 9999, and the scatter from 0 to 999.
    if (parts.size() > 2 || !valueOk || !scatterOk || value <= 0 || value > 9999 || scatter < 0
        || scatter > 999) {
        *error = QStringLiteral("--block takes VALUE or VALUE:SCATTER (e.g. 450 or 450:3)");
        return false;
    }
    // Fields are written only after every check passes, so a rejected --block leaves options as it
    // was.
    options->playBlock = true;
    options->blockValue = value;
    options->blockScatter = scatter;
    return true;
}

bool readPictureSize(
    const QCommandLineParser &parser, const QCommandLineOption &option, QSize *size, QString *error)
{
    if (!parser.isSet(option))
        return true;
    // "400x250" matches; at most five digits per side keep toInt in range before the bound check
    // against largestPictureSide.
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(option));
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    // A failed match leaves both sides at 0, so it fails the same check as an out-of-range side.
    if (width < 1 || width > largestPictureSide || height < 1 || height > largestPictureSide) {
        *error = QStringLiteral("--picture-size takes WIDTHxHEIGHT, each from 1 to %1 (e.g. 320x240)")
                     .arg(largestPictureSide);
        return false;
    }
    *size = QSize(width, height);
    return true;
}

// Old bytes on the line: what a program meets when it opens the port or asks again at once.
struct StaleByteOptions
{
    QCommandLineOption staleOnOpen { "stale-on-open",
        "Before any program opens the line, leave a settings answer in it that nobody asked for, with "
        "another unit than the instrument's (see --unit): bytes of an earlier exchange never read." };
    IntOption lateEnd { QCommandLineOption("late-end",
                            "Send the end frame of every record transfer MS milliseconds after the records "
                            "before it; requests that come meanwhile are answered after it.",
                            "MS"),
        1, 60000 };
    QCommandLineOption damageLength { "damage-length",
        "Send these frames (counted as for --corrupt-frame) with a damaged length byte that promises 64 "
        "bytes more than the frame has, once.",
        "N[,N...]" };

    // Registering must happen before parse, because parse only knows registered options; read must
    // come after it.
    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({ staleOnOpen, lateEnd.option, damageLength });
    }
    bool read(const QCommandLineParser &parser, SimOptions *options, QString *error) const
    {
        // --stale-on-open is a plain switch. --late-end and --damage-length go through the same
        // readers as the main options, and && stops at the first failure.
        options->staleOnOpen = parser.isSet(staleOnOpen);
        return readInt(parser, lateEnd, &options->lateEndMs, error)
            && readNumbers(parser, damageLength, &options->link.damagedLengths, error);
    }
};

} // namespace

// Returns Run with options filled, ShowedHelp after printing help to standard output, or Invalid
// with the reason in *error. On Invalid, options may already hold values read before the failing
// one.
OptionsOutcome parseOptions(const QStringList &arguments, SimOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption help = parser.addHelpOption();
    // The seed range stops at the largest int, so it can be read through readInt into an int; it
    // is stored as quint32 afterwards.
    const IntOption seed { QCommandLineOption("seed",
                               "Seed for the generated records, pictures and readings (default 1).", "N"),
        0, 0x7FFFFFFF };
    const IntOption records { QCommandLineOption("records", "Number of generated records (default 20).", "N"),
        0, 65535 };
    const IntOption pictures {
        QCommandLineOption("pictures", "Number of generated pictures (default 3).", "N"), 0, 1000
    };
    // Bounded by largestReadingsPerRecord, 32, from the record generator.
    const IntOption readings { QCommandLineOption("readings",
                                   "Readings in every generated record (default: a usual count drawn "
                                   "per record).",
                                   "N"),
        1, largestReadingsPerRecord };
    const QCommandLineOption pictureSize("picture-size",
        "Size of the generated stored pictures, e.g. 400x250 (default 320x240, the screen).", "WxH");
    const QCommandLineOption dat(
        "dat", "Take the stored records and attached pictures from an archive file (.dat) instead.", "FILE");
    const IntOption live {
        QCommandLineOption("live-interval", "Send a live reading every MS milliseconds.", "MS"), 1, 3600000
    };
    const QCommandLineOption block("block",
        "Play impacts on a reference block: live readings (see --live-interval and the live command) "
        "are VALUE give or take SCATTER (default 2), in the instrument's unit, rounded as it shows them.",
        "VALUE[:SCATTER]");
    const IntOption unit { QCommandLineOption("unit",
                               "The instrument's unit at start, by code: 1 HL (default), 2 HRC, 3 HRB, 4 HV, "
                               "5 HB, 6 HS, 7 strength.",
                               "CODE"),
        1, unitCount };
    const IntOption chunk { QCommandLineOption("chunk",
                                "Picture bytes per data frame (default 512; above 251 long frames).", "N"),
        1, 65000 };
    const QCommandLineOption pace(
        "pace", "Carry bytes no faster than the real link (25,600 bytes/s), in both directions.");
    const IntOption fragment {
        QCommandLineOption("fragment", "Write in pieces of N bytes with short gaps.", "N"), 1, 65536
    };
    const QCommandLineOption corrupt(
        "corrupt", "Send this share of frames (0 to 1) with a wrong sum.", "FRACTION");
    const IntOption hangup {
        QCommandLineOption("hangup-after", "Hang up (close the line) after N frames.", "N"), 1, 0x7FFFFFFF
    };
    const QCommandLineOption corruptFrame("corrupt-frame",
        "Send these frames (counted from 1 since start, the settings answer of a connect included) with a "
        "wrong sum, once: a byte damaged on the line.",
        "N[,N...]");
    const QCommandLineOption dropFrame("drop-frame",
        "Never send these frames (counted as for --corrupt-frame): frames lost on the line without a "
        "trace, such as the end frame of a download.",
        "N[,N...]");
    const QCommandLineOption cutFrame("cut-frame",
        "Send frame N in two pieces, the first B bytes of it, a pause of 50 ms, then the rest.", "N:B");
    const IntOption stall { QCommandLineOption("stall-after",
                                "After N frames send nothing more, keeping the line open: an instrument "
                                "that has stopped answering.",
                                "N"),
        1, 0x7FFFFFFF };
    const QCommandLineOption dropHeader(
        "drop-header", "Never send the header of these records (a damaged memory).", "N[,N...]");
    const QCommandLineOption dropValues(
        "drop-values", "Never send the values frame of these records.", "N[,N...]");
    const QCommandLineOption repeatEnd(
        "repeat-end", "Send the end frame of every record and picture transfer twice.");
    const IntOption floodUnasked { QCommandLineOption("flood-unasked",
                                       "After the first settings answer send N frames that answer nothing: "
                                       "end of records, no pictures, end of pictures, in turn.",
                                       "N"),
        1, 1000000 };
    const IntOption floodLive { QCommandLineOption("flood-live",
                                    "After the first settings answer send N live readings at once.", "N"),
        1, 1000000 };
    const QCommandLineOption endlessValues("endless-values",
        "Answer the first records request with the first record's header, then its values frame again and "
        "again until the line closes; later requests get nothing more.");
    const QCommandLineOption hugeBmp("huge-bmp",
        "Stored pictures and screenshots claim 16000 x 16000 pixels in their BMP headers (the bytes sent "
        "stay as many).");
    const IntOption blockLength { QCommandLineOption("block-length",
                                      "Firmware bytes asked for per block (default 256; above 249 "
                                      "flashtool answers in long frames; above 65529 no reply frame "
                                      "can carry a block).",
                                      "N"),
        1, BootLoader::largestAskedBlockLength };
    const IntOption blockTimeout { QCommandLineOption("block-timeout",
                                       "Ask again for a firmware block not answered within MS "
                                       "milliseconds, then give the upgrade up (default 3000).",
                                       "MS"),
        1, 3600000 };
    const QCommandLineOption corruptBlocks("corrupt-blocks",
        "Damage every firmware block received (one bit), so the image fails its CRC check.");
    const QCommandLineOption saveFirmware("save-firmware",
        "Write each received firmware image to FILE once its last block is in, whether or not it "
        "passes the checks.",
        "FILE");
    const QCommandLineOption loseLastBlock("lose-last-block",
        "Lose the first reply to the last firmware block, as a corrupting line would: the boot "
        "loader asks for it again after the block time-out.");
    const QCommandLineOption repeatRequests("repeat-requests", "Ask for every firmware block twice.");
    const IntOption verifyDelay { QCommandLineOption("verify-delay",
                                      "Take MS milliseconds to check a complete firmware image before "
                                      "its status goes out (default 0).",
                                      "MS"),
        0, 3600000 };
    const IntOption stopReading { QCommandLineOption("stop-reading-after",
                                      "Stop reading the line once N firmware blocks are in, as a "
                                      "hung instrument does: what the program sends piles up.",
                                      "N"),
        1, 0x7FFFFFFF };
    const QCommandLineOption restartAfterUpgrade("restart-after-upgrade",
        "After a verified firmware image, restart as the instrument does: its USB port goes away, "
        "so the line hangs up and the simulator ends (see --return-after for one that comes back).");
    const IntOption returnAfter { QCommandLineOption("return-after",
                                      "After a verified firmware image, restart as the instrument does "
                                      "(the line hangs up) and come back MS milliseconds later on a new "
                                      "line, printed as a new line of standard output (the --link name "
                                      "points to it again), with the new firmware version.",
                                      "MS"),
        1, 3600000 };
    const QCommandLineOption firmwareVersion("firmware-version",
        "The firmware version told before any upgrade (default 20240301; at most 8 characters).", "TEXT");
    const QCommandLineOption verbose("verbose", "Log every request and event on standard error.");
    const QCommandLineOption exitOnEof("exit-on-eof", "End when standard input ends.");
    const QCommandLineOption link("link",
        "Make PATH a symbolic link to the line, removed before the line closes: a fixed name for an "
        "instrument that is plugged in and out (start and stop the simulator).",
        "PATH");
    // Each option declared above is registered here; one left out of this list would make parse
    // reject it as unknown.
    for (const QCommandLineOption &o : { seed.option, records.option, pictures.option, readings.option,
             pictureSize, dat, live.option, chunk.option, pace, fragment.option, corrupt, corruptFrame,
             dropFrame, cutFrame, hangup.option, stall.option, dropHeader, dropValues, repeatEnd, floodUnasked.option,
             floodLive.option, endlessValues, hugeBmp, blockLength.option, blockTimeout.option, corruptBlocks,
             loseLastBlock, repeatRequests, verifyDelay.option, stopReading.option, saveFirmware,
             restartAfterUpgrade, returnAfter.option, firmwareVersion, verbose, exitOnEof, link, block, unit.option })
        parser.addOption(o);
    // The three stale-byte options are registered separately, but still before parse.
    const StaleByteOptions staleBytes;
    staleBytes.addTo(parser);

    // parse rejects unknown options and options missing their value; its message is passed on as
    // it is.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return OptionsOutcome::Invalid;
    }
    // Help is handled before any value is checked, so --help works even beside a bad value.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return OptionsOutcome::ShowedHelp;
    }
    // Only the first stray argument is reported.
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return OptionsOutcome::Invalid;
    }
    // seedValue starts from the seed already in options, so that seed survives when --seed is
    // absent.
    int seedValue = static_cast<int>(options->seed);
    // The readers run in this order and || stops at the first that fails, so error names only that
    // option.
    if (!readInt(parser, seed, &seedValue, error) || !readInt(parser, records, &options->records, error)
        || !readInt(parser, pictures, &options->pictures, error)
        || !readInt(parser, readings, &options->readingsPerRecord, error)
        || !readPictureSize(parser, pictureSize, &options->pictureSize, error)
        || !readInt(parser, live, &options->liveIntervalMs, error)
        || !readBlock(parser, block, options, error) || !readInt(parser, chunk, &options->pictureChunk, error)
        || !readInt(parser, fragment, &options->link.fragment, error)
        || !readInt(parser, hangup, &options->link.hangupAfter, error)
        || !readInt(parser, stall, &options->link.stallAfter, error)
        || !readInt(parser, floodUnasked, &options->faults.floodUnasked, error)
        || !readInt(parser, floodLive, &options->faults.floodLive, error)
        || !readNumbers(parser, corruptFrame, &options->link.corruptFrames, error)
        || !readNumbers(parser, dropFrame, &options->link.dropFrames, error)
        || !readCut(parser, cutFrame, &options->link, error)
        || !readNumbers(parser, dropHeader, &options->faults.dropHeaders, error)
        || !readNumbers(parser, dropValues, &options->faults.dropValues, error)
        || !readInt(parser, blockLength, &options->upgrade.blockLength, error)
        || !readInt(parser, blockTimeout, &options->upgrade.blockTimeoutMs, error)
        || !readInt(parser, verifyDelay, &options->upgrade.verifyDelayMs, error)
        || !readInt(parser, stopReading, &options->stopReadingAfterBlocks, error)
        || !readInt(parser, returnAfter, &options->returnAfterMs, error)
        || !staleBytes.read(parser, options, error))
        return OptionsOutcome::Invalid;
    // Read through an int and narrowed afterwards; the range of 1 to unitCount makes the narrowing
    // lossless.
    int unitCode = options->unit;
    if (!readInt(parser, unit, &unitCode, error))
        return OptionsOutcome::Invalid;
    options->unit = static_cast<quint8>(unitCode);
    options->seed = static_cast<quint32>(seedValue);
    // Copied after the seed is final, so the link sees the value actually used.
    options->link.seed = options->seed;
    // The fraction is a double, which readInt cannot take, so it is parsed and range-checked here;
    // 0 and 1 are both accepted.
    if (parser.isSet(corrupt)) {
        bool ok = false;
        options->link.corrupt = parser.value(corrupt).toDouble(&ok);
        if (!ok || options->link.corrupt < 0 || options->link.corrupt > 1) {
            *error = QStringLiteral("--corrupt takes a fraction from 0 to 1");
            return OptionsOutcome::Invalid;
        }
    }
    // parser.value gives an empty string for an absent option, so datFile, saveFirmware and
    // linkPath are empty unless given.
    options->datFile = parser.value(dat);
    // Switches are presence checks only; giving one twice changes nothing.
    options->faults.repeatEnd = parser.isSet(repeatEnd);
    options->faults.endlessValues = parser.isSet(endlessValues);
    options->faults.hugeBmp = parser.isSet(hugeBmp);
    options->upgrade.corruptBlocks = parser.isSet(corruptBlocks);
    options->upgrade.loseLastBlock = parser.isSet(loseLastBlock);
    options->upgrade.repeatRequests = parser.isSet(repeatRequests);
    options->saveFirmware = parser.value(saveFirmware);
    options->restartAfterUpgrade = parser.isSet(restartAfterUpgrade);
    // Checked after Latin-1 conversion, so the limit counts bytes: 20240301 has exactly 8 and
    // passes.
    options->firmwareVersion = parser.value(firmwareVersion).toLatin1();
    if (options->firmwareVersion.size() > 8) {
        *error = QStringLiteral("--firmware-version takes at most 8 characters");
        return OptionsOutcome::Invalid;
    }
    options->link.pace = parser.isSet(pace);
    options->verbose = parser.isSet(verbose);
    options->exitOnEof = parser.isSet(exitOnEof);
    options->linkPath = parser.value(link);
    return OptionsOutcome::Run;
}

} // namespace sim
