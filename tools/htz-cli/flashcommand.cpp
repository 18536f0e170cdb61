/*
 * Runs the flash subcommand. It loads the firmware image and refuses it when it is empty, or when
 * it looks like text and --text-image is absent. It then reads config.ini for the baud rate and
 * USB identifiers and opens the given port, or one found by those identifiers. Next it sends
 * flashtool's greeting, timed by the delay constants, and starts the upgrade. A nested event loop
 * runs until the link emits upgradeEnded, whose outcome gives the exit status: Finished 0,
 * Unconfirmed 3, anything else 1. Notes and progress go to stderr; stdout gets only the one line
 * after a finished upgrade.
 */
#include "flashcommand.h"

#include "clioutput.h"
#include "command.h"
#include "devicecommand.h"
#include "firmwareimage.h"
#include "flashconfig.h"
#include "flashserialhandle.h"
#include "linksession.h"
#include "portdiscovery.h"
#include "progressreport.h"
#include "upgradeoutcome.h"
#include "upgradeprotocol.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

namespace {

const char HelpText[]
    = "Usage: htz-cli flash [--port PATH] [--bootloader] [--timeout SECONDS] [--text-image] IMAGE\n"
      "\n"
      "Uploads the firmware file IMAGE to the instrument, byte for byte, as flashtool\n"
      "does: it sends the image's length, CRC-32 and version (the date of the file's\n"
      "last metadata change, yyyyMMdd) and then answers the instrument's block requests.\n"
      "Progress goes to stderr: a bar on a terminal, a line at every tenth otherwise.\n"
      "Like flashtool it reads config.ini in the working directory: the baud rate\n"
      "(Baudrate/Baudrate) and the instrument's USB identifiers (PIDVID/VID, PIDVID/PID).\n"
      "\n"
      "The upgrade has finished when every byte of the image went out in answer to the\n"
      "instrument's requests and the instrument then restarted (its port went away),\n"
      "came back (the same port path, or a port with its USB identifiers) and told its\n"
      "firmware version, which is printed. It was rejected when the instrument reports a\n"
      "verification error before it comes back, interrupted when the port closes, the\n"
      "instrument stops reading or asks for nothing new for the time-out before the last\n"
      "byte, and impossible when the instrument asks for a block longer than a reply can\n"
      "carry. When every byte went out but the instrument does not restart, come back or\n"
      "tell its version within the time-out (each), the upgrade is unconfirmed.\n"
      "\n"
      "  -p, --port PATH    the instrument's serial port (default: the first free port\n"
      "                     with the instrument's USB identifiers)\n"
      "  --bootloader       ask the instrument to enter its boot loader first\n"
      "  --timeout SECONDS  give up when the instrument asks for nothing new for this\n"
      "                     long before the last byte, or does not restart, come back\n"
      "                     or tell its version within this long after it (default 5)\n"
      "  --text-image       send IMAGE even though it looks like text (an Intel HEX file\n"
      "                     is text: the instrument would store the text as its firmware)\n"
      "  -h, --help         this help\n"
      "\n"
      "Exit status: 0 the upgrade finished (one line on stdout), 1 it did not, or could\n"
      "not start (one line on stderr), 2 wrong usage, 3 every byte went out but the\n"
      "instrument has not come back, so the upgrade is unconfirmed (one line on stderr).\n";

// Every byte went out, and nothing proves the instrument took them.
constexpr int ExitUnconfirmed = 3;

// flashtool greets 300 ms and asks for version and identifier 600 ms after opening the port.
constexpr int HelloDelayMs = 300;
// Counted from the greeting, so the info request goes out 300 + 300 = 600 ms after the port opens.
constexpr int InfoDelayMs = 300;
// A further wait after the info request, before the boot loader request or the upgrade.
constexpr int UpgradeDelayMs = 400;
// Only with --bootloader: the upgrade then starts 300 + 300 + 400 + 1000 = 2000 ms after opening,
// instead of 1000 ms.
constexpr int BootLoaderDelayMs = 1000;

struct FlashRequest
{
    DeviceOptions device;
    QString imagePath;
    bool bootLoader = false;
    bool textImage = false;
};

// Same convention as the other commands: the exit status to end with, or -1 when *request is
// filled.
int parse(const QStringList &arguments, FlashRequest *request)
{
    const QString command = QStringLiteral("flash");
    QCommandLineParser parser;
    const QCommandLineOption bootLoaderOption(QStringLiteral("bootloader"));
    const QCommandLineOption textImageOption(QStringLiteral("text-image"));
    parser.addOption(bootLoaderOption);
    parser.addOption(textImageOption);
    if (const int exit
        = parseDeviceCommand(parser, command, QString::fromUtf8(HelpText), arguments, &request->device, true);
        exit >= 0)
        return exit;
    if (parser.positionalArguments().size() != 1)
        return usageError(command, QStringLiteral("expects exactly one IMAGE"));
    request->imagePath = parser.positionalArguments().first();
    request->bootLoader = parser.isSet(bootLoaderOption);
    request->textImage = parser.isSet(textImageOption);
    return -1;
}

// Lets the event loop run (notices arrive, the port is watched) for a while.
void pause(int ms)
{
    // The timer quits only this local loop, and the link's signals are delivered while it waits.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void note(const QString &text)
{
    // Every note goes to stderr, keeping stdout for the final result line.
    std::fprintf(stderr, "flash: %s\n", text.toUtf8().constData());
}

// Refuses text unless asked to send it: nothing is converted, and the instrument would store
// the text as its firmware. Empty when the image may go out.
QString textImageRefusal(const FlashRequest &request, const flashtool::FirmwareImage &image)
{
    // Only a binary image passes without the option; Intel HEX and any other text are refused.
    if (request.textImage || image.content == flashtool::ImageContent::Binary)
        return QString();
    const QString kind = image.content == flashtool::ImageContent::IntelHex
        ? QStringLiteral("an Intel HEX file (text)")
        : QStringLiteral("text");
    return QStringLiteral("%1 looks like %2, not a binary firmware image; give --text-image to send "
                          "its bytes as they are")
        .arg(request.imagePath, kind);
}

void reportNotice(quint16 type, const QString &info)
{
    // Only the firmware version and the identifier are printed; other notice types are ignored
    // here.
    if (type == flashtool::notice::firmwareVersion)
        note(QStringLiteral("instrument firmware version %1").arg(info));
    else if (type == flashtool::notice::identifier)
        note(QStringLiteral("instrument identifier %1").arg(info));
}

// What flashtool does after opening the port, before the user presses "Upgrade".
void greet(flashtool::SerialHandle &link, bool bootLoader)
{
    pause(HelloDelayMs);
    link.sendFrame(flashtool::payloads::hello());
    pause(InfoDelayMs);
    link.sendFrame(flashtool::payloads::deviceInfoRequest());
    pause(UpgradeDelayMs);
    if (bootLoader) {
        link.sendFrame(flashtool::payloads::gotoBootloader());
        pause(BootLoaderDelayMs);
    }
}

int upgrade(flashtool::SerialHandle &link, const FlashRequest &request, const flashtool::FirmwareImage &image)
{
    ProgressReport progress(QStringLiteral("flash"));
    // Connected before the greeting so that no progress or notice signal is missed.
    QObject::connect(&link, &flashtool::SerialHandle::upgradeProgress, &link,
        [&progress](qint64 sent, qint64 total) { progress.update(sent, total); });
    // The bar's line ends before any notice, such as the version the returned instrument tells.
    QObject::connect(&link, &flashtool::SerialHandle::deviceInfo, &link,
        [&progress](quint16 type, quint16, const QString &info) {
            // Block requests come during the transfer and leave the bar open; any other notice
            // closes it first, so the notice prints on its own line.
            if (type != flashtool::notice::blockRequested)
                progress.close();
            reportNotice(type, info);
        });
    QEventLoop loop;
    flashtool::UpgradeOutcome outcome;
    // The loop is the connection's context, so the lambda stops being called once the loop is
    // destroyed at return.
    QObject::connect(
        &link, &flashtool::SerialHandle::upgradeEnded, &loop, [&](const flashtool::UpgradeOutcome &ended) {
            outcome = ended;
            loop.quit();
        });

    greet(link, request.bootLoader);
    // An image without a version is announced and sent with version 0.
    const quint32 version = image.version.value_or(0);
    note(QStringLiteral("uploading %1: %2 bytes, CRC 0x%3, version %4")
             .arg(request.imagePath)
             .arg(image.data.size())
             .arg(image.crc, 8, 16, QLatin1Char('0'))
             .arg(version));
    flashtool::UpgradeTimings timings;
    // One --timeout value limits both a stall during the transfer and each step of the
    // instrument's return.
    timings.stalledMs = request.device.timeoutMs;
    timings.returnMs = request.device.timeoutMs;
    link.setUpgradeTimings(timings);
    // A false result means the port had already closed, and the loop is never entered.
    if (!link.startUpgrade(image.crc, version))
        return fail(QStringLiteral("the port closed before the upgrade started: the instrument hung up or "
                                   "was unplugged"));
    // Blocks until upgradeEnded hands over the outcome.
    loop.exec();
    // Ends the bar's line in case no notice closed it.
    progress.close();
    const QString said = flashtool::describeOutcome(outcome);
    // Unconfirmed is told apart from the other failures so that it exits with 3 rather than 1.
    if (outcome.kind == flashtool::UpgradeOutcome::Kind::Unconfirmed) {
        fail(said);
        return ExitUnconfirmed;
    }
    if (outcome.kind != flashtool::UpgradeOutcome::Kind::Finished)
        return fail(said);
    // The earlier version may never have arrived; the new one is printed as received.
    note(QStringLiteral("firmware version before the upgrade %1, after it %2")
             .arg(outcome.versionBefore.isEmpty() ? QStringLiteral("not told") : outcome.versionBefore,
                 outcome.versionAfter));
    printOut(QStringLiteral("%1: %2\n").arg(request.imagePath, said));
    return ExitOk;
}

} // namespace

int runFlash(const QStringList &arguments)
{
    FlashRequest request;
    const int parsed = parse(arguments, &request);
    if (parsed >= 0)
        return parsed;
    const flashtool::FirmwareImage image = flashtool::loadFirmwareImage(request.imagePath);
    // An image that cannot be read and one of zero bytes are refused alike.
    if (image.data.isEmpty())
        return fail(QStringLiteral("%1: cannot read the image, or it is empty").arg(request.imagePath));
    const QString refusal = textImageRefusal(request, image);
    if (!refusal.isEmpty())
        return fail(refusal);
    flashtool::FlashConfig config;
    flashtool::readFlashConfig(flashtool::flashConfigPath(), config);
    // Like flashtool: the USB identifiers of config.ini.
    DeviceIds_T ids;
    ids.vendorId = config.vid;
    ids.productId = config.pid;
    flashtool::SerialHandle link(QStringLiteral("htz-cli"));
    // The image and the return search are set before the port opens. After its restart, the
    // instrument is looked for among systemSerialPorts by config.ini's identifiers.
    link.setFirmwareData(image.data);
    link.setReturnSearch(config.vid, config.pid, systemSerialPorts);
    // Each candidate port is opened at config.ini's baud rate; an empty result means no port could
    // be opened.
    const QString port = openDevicePort(&link, request.device, ids,
        [&](const QString &port) { return link.openPort(port, config.baudRate); });
    if (port.isEmpty())
        return ExitFailure;
    return upgrade(link, request, image);
}
