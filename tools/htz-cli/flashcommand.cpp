#include "flashcommand.h"

#include "blockcoverage.h"
#include "clioutput.h"
#include "command.h"
#include "deviceoptions.h"
#include "firmwareimage.h"
#include "frameassembler.h"
#include "linksession.h"
#include "progressreport.h"
#include "serialthread.h"
// By its folder: the main program's connection has the same file name.
#include "flashtool/serialhandle.h"
#include "upgradeframes.h"
#include "upgrademessages.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace {

const char HelpText[] = "Usage: htz-cli flash [--port PATH] [--bootloader] [--timeout SECONDS] IMAGE\n"
                        "\n"
                        "Uploads the firmware file IMAGE to the instrument, byte for byte, as flashtool\n"
                        "does: it sends the image's length, CRC-32 and version (the date of the file's\n"
                        "last metadata change, yyyyMMdd) and then answers the instrument's block requests.\n"
                        "Progress goes to stderr: a bar on a terminal, a line at every tenth otherwise.\n"
                        "\n"
                        "The upgrade has succeeded when the instrument has fetched the whole image and has\n"
                        "not rejected it within two seconds. It has failed when the instrument reports a\n"
                        "verification error, the port closes, or no block request comes for the time-out.\n"
                        "\n"
                        "  -p, --port PATH    the instrument's serial port (default: the first free port\n"
                        "                     with the instrument's USB identifiers)\n"
                        "  --bootloader       ask the instrument to enter its boot loader first\n"
                        "  --timeout SECONDS  give up when no block request comes for this long (default 5)\n"
                        "  -h, --help         this help\n"
                        "\n"
                        "Exit status: 0 the instrument fetched the whole image, 1 the upgrade failed or\n"
                        "could not start (one line on stderr), 2 wrong usage.\n";

constexpr int BaudRate = 256000;
// flashtool greets 300 ms and asks for version and identifier 600 ms after opening the port.
constexpr int HelloDelayMs = 300;
constexpr int InfoDelayMs = 300;
constexpr int UpgradeDelayMs = 400;
constexpr int BootLoaderDelayMs = 1000;
// The instrument checks the image once its last block is in and reports only a failure.
constexpr int RejectionGraceMs = 2000;

struct FlashRequest
{
    DeviceOptions device;
    QString imagePath;
    bool bootLoader = false;
};

int parse(const QStringList &arguments, FlashRequest *request)
{
    const QString command = QStringLiteral("flash");
    QCommandLineParser parser;
    addDeviceOptions(parser);
    const QCommandLineOption bootLoaderOption(QStringLiteral("bootloader"));
    parser.addOption(bootLoaderOption);
    bool helped = false;
    if (!parseCommandLine(parser, command, QString::fromUtf8(HelpText), arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    if (parser.positionalArguments().size() != 1)
        return usageError(command, QStringLiteral("expects exactly one IMAGE"));
    if (!readDeviceOptions(parser, command, &request->device))
        return ExitUsage;
    request->imagePath = parser.positionalArguments().first();
    request->bootLoader = parser.isSet(bootLoaderOption);
    return -1;
}

// Lets the event loop run (notices arrive, the port is watched) for a while.
void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void note(const QString &text)
{
    std::fprintf(stderr, "flash: %s\n", text.toUtf8().constData());
}

// Watches the bytes the connection receives for the block requests it answers: the connection
// reports only a percentage, not which part of the image the instrument has fetched.
class BlockWatch
{
public:
    BlockWatch(flashtool::SerialHandle &link, std::function<void(quint16, quint16)> onRequest)
        : m_onRequest(std::move(onRequest))
    {
        // Connected after the connection's own handler, so every request is answered first.
        if (SerialThread *worker = link.findChild<SerialThread *>())
            QObject::connect(
                worker, &SerialThread::response, &link, [this](const QByteArray &burst) { feed(burst); },
                Qt::QueuedConnection);
    }

private:
    void feed(const QByteArray &burst)
    {
        for (const QByteArray &frame : m_assembler.feed(burst)) {
            const flashtool::IncomingMessage message = flashtool::parseMessage(flashtool::messageData(frame));
            if (message.kind == flashtool::IncomingMessage::BlockRequest)
                m_onRequest(message.blockNumber, message.blockLength);
        }
    }

    flashtool::FrameAssembler m_assembler;
    std::function<void(quint16, quint16)> m_onRequest;
};

void reportNotice(LinkSession &session, quint16 type, quint16 code, const QString &info)
{
    if (type == flashtool::notice::status && code == flashtool::notice::verifyFailedStatus)
        session.fail(QStringLiteral("the instrument rejected the image: %1 (firmware verification error)")
                         .arg(info.isEmpty() ? QStringLiteral("status 3") : info));
    else if (type == flashtool::notice::firmwareVersion)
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

int upgrade(flashtool::SerialHandle &link, LinkSession &session, const FlashRequest &request,
    const flashtool::FirmwareImage &image)
{
    BlockCoverage coverage(image.data.size());
    ProgressReport progress(QStringLiteral("flash"));
    QTimer grace;
    grace.setSingleShot(true);
    QObject::connect(&grace, &QTimer::timeout, &grace, [&] { session.finish(); });
    QObject::connect(&link, &flashtool::SerialHandle::updateCOMInfo, &link, [&](int open) {
        // Once the image is checked the instrument restarts with it, and its port goes away: with
        // every block fetched and no rejection before it, that is how a good upgrade ends.
        if (!open && coverage.complete())
            session.finish();
        else
            session.portState(open);
    });
    QObject::connect(&link, &flashtool::SerialHandle::deviceInfo, &link,
        [&](quint16 type, quint16 code, const QString &info) { reportNotice(session, type, code, info); });
    const BlockWatch watch(link, [&](quint16 number, quint16 length) {
        coverage.add(number, length);
        progress.update(coverage.covered(), coverage.imageLength());
        session.heard();
        if (coverage.complete()) {
            session.stopSilenceWatch();
            grace.start(qMin(RejectionGraceMs, session.silenceMs()));
        }
    });

    greet(link, request.bootLoader);
    const quint32 version = image.version.value_or(0);
    note(QStringLiteral("uploading %1: %2 bytes, CRC 0x%3, version %4")
             .arg(request.imagePath)
             .arg(image.data.size())
             .arg(image.crc, 8, 16, QLatin1Char('0'))
             .arg(version));
    link.sendFrame(flashtool::payloads::upgradeRequest(quint32(image.data.size()), image.crc, version));
    const bool done = session.run();
    progress.close();
    if (!done)
        return fail(session.error());
    printOut(QStringLiteral("%1: the instrument fetched all %2 bytes\n")
                 .arg(request.imagePath)
                 .arg(image.data.size()));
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
    if (image.data.isEmpty())
        return fail(QStringLiteral("%1: cannot read the image, or it is empty").arg(request.imagePath));
    const QString port = choosePort(request.device);
    if (port.isEmpty())
        return ExitFailure;

    // The session outlives the connection whose signals it receives.
    LinkSession session(request.device.timeoutMs);
    session.setSilenceMessage(QStringLiteral("no block request from the instrument for %1 s")
                                  .arg(request.device.timeoutMs / 1000.0));
    flashtool::SerialHandle link(QStringLiteral("htz-cli"));
    link.setFirmwareData(image.data);
    bool opened = false;
    const QString workerError = workerErrorDuring(&link, [&] { opened = link.openPort(port, BaudRate); });
    if (!opened)
        return failToOpen(port, workerError);
    return upgrade(link, session, request, image);
}
