// A firmware upgrade of a 256 KB image against htz-sim carrying bytes at the
// link's rate (256000 baud, 8N1: 25,600 bytes/s) in both directions. The
// instrument asks for each 256-byte block only once the previous reply has
// reached it, so the pure wire time is that of every frame of the exchange,
// both ways: (bytes sent + bytes received) / 25,600 s.
// Each run ends when the simulator's verdict arrives and counts only if the
// simulator found the image whole (length and CRC-32).
// Baseline from the same run: a bare responder (one thread blocked in poll()
// on the port, replies built in advance) against the same paced simulator. It
// is the floor this machine, its scheduler and the simulator set; the gap
// between the two is flashtool's own share. Target: flashtool's connection
// (the code the window runs) takes at most 1.01 times the responder's total. The median exchange (block
// request to block request) shows the typical cost without the rare wake-ups that a busy virtual machine's
// host delays by tens of milliseconds.
// The whole upgrade as the user waits for it: the simulator restarts after the verdict and comes back
// returnAfterMs later; flashtool's upgrade ends when it has reopened the port and read the new version.
// Target: at most 1.05 times the responder's total plus the return time the simulator plays.
#include "crc32.h"
#include "flashserialhandle.h"
#include "programprocess.h"
#include "serialthread.h"
#include "upgradeprotocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double linkBytesPerSecond = 25600.0;
constexpr double targetRatio = 1.01;
constexpr int imageSize = 256 * 1024;
constexpr int blockLength = 256;
constexpr int blockCount = imageSize / blockLength;
constexpr quint32 imageVersion = 20240717;
constexpr auto waitLimit = std::chrono::seconds(60);
// Each round runs both responders once; the median of the rounds counts, since
// a wake-up that a busy host delays by tens of milliseconds now and then
// shows up in whichever run it hits.
constexpr int rounds = 3;
constexpr int returnAfterMs = 1000;
constexpr double wholeTargetRatio = 1.05;

// The simulator's verdicts, worked out by hand: status 0 "OK" (zero-padded to
// six bytes) with sum AA+BB+0B+37+11+00+4F+4B = 0x0252; status 3 refuses.
const QByteArray upgradeDone = QByteArray::fromHex("AABB0B371100 4F4B00000000 0252");
const QByteArray upgradeRefused = QByteArray::fromHex("AABB0B371103");
// A block request: AA BB 08 37 31, block number and length low byte first, sum.
const QByteArray blockRequestHead = QByteArray::fromHex("AABB083731");
constexpr int blockRequestSize = 11;

struct UpgradeRun
{
    int verdict = 0; // the simulator's: 1 verified, -1 refused, 0 none
    int blocksAnswered = 0;
    double totalMs = 0;
    qint64 sent = 0;
    qint64 received = 0;
    double medianExchangeUs = 0; // block request to block request
    double wholeMs = 0; // flashtool: until the returned instrument told its new version
    bool finished = false;
};

// One paced htz-sim, asking for blocks of blockLength bytes; with a link it restarts after a
// verified image and comes back behind that name.
class Simulator : public SimulatorProcess
{
public:
    explicit Simulator(const QString &link = QString())
        : SimulatorProcess(QStringLiteral(HTZ_SIM_PATH), arguments(link))
    { }

private:
    static QStringList arguments(const QString &link)
    {
        QStringList list { "--pace", "--block-length", QString::number(blockLength) };
        if (!link.isEmpty())
            list << "--return-after" << QString::number(returnAfterMs) << "--link" << link;
        return list;
    }
};

// What the simulator has sent so far: byte count, block requests not yet
// taken, when each request was complete, and the verdict (1 verified, -1
// refused, 0 none yet) with its time.
class SimulatorStream
{
public:
    void feed(const QByteArray &bytes)
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> guard(lock);
        const int searchFrom = qMax(0, received.size() - upgradeDone.size());
        received += bytes;
        for (int at = received.indexOf(blockRequestHead, scanned);
             at >= 0 && at + blockRequestSize <= received.size();
             at = received.indexOf(blockRequestHead, scanned)) {
            pendingRequests.push_back(quint8(received.at(at + 5)) | quint8(received.at(at + 6)) << 8);
            requestTimes.push_back(now);
            scanned = at + blockRequestSize;
        }
        if (verdict == 0 && received.indexOf(upgradeDone, searchFrom) >= 0)
            setVerdict(now, 1);
        else if (verdict == 0 && received.indexOf(upgradeRefused, searchFrom) >= 0)
            setVerdict(now, -1);
    }
    // Block numbers asked for since the last call, in order.
    std::vector<int> takeBlockRequests()
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(pendingRequests, {});
    }
    // The median time from one block request to the next, in µs.
    double medianExchangeUs() const
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<double> gaps;
        for (size_t i = 1; i < requestTimes.size(); ++i)
            gaps.push_back(
                std::chrono::duration<double, std::micro>(requestTimes[i] - requestTimes[i - 1]).count());
        if (gaps.empty())
            return 0;
        std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
        return gaps[gaps.size() / 2];
    }
    int result() const { return verdict; }
    int requestCount() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return int(requestTimes.size());
    }
    Clock::time_point verdictTime() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return verdictAt;
    }
    qint64 byteCount() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return received.size();
    }

private:
    void setVerdict(Clock::time_point at, int value)
    {
        verdictAt = at;
        verdict = value;
    }

    mutable std::mutex lock;
    QByteArray received;
    int scanned = 0;
    std::vector<int> pendingRequests;
    std::vector<Clock::time_point> requestTimes;
    Clock::time_point verdictAt;
    std::atomic<int> verdict { 0 };
};

QByteArray randomImage()
{
    QByteArray image(imageSize, '\0');
    QRandomGenerator(710).fillRange(reinterpret_cast<quint32 *>(image.data()), imageSize / 4);
    return image;
}

QByteArray upgradeRequestPayload(const QByteArray &image)
{
    const quint32 crc = flashtool::calcCrc32(0, image.constData(), quint32(image.size()));
    return flashtool::payloads::upgradeRequest(quint32(image.size()), crc, imageVersion);
}

double millisecondsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void sleepInEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// flashtool's connection, the bytes it reads watched in the worker thread.
UpgradeRun runFlashtool(const QByteArray &image)
{
    QTemporaryDir linkDir;
    const QString link = linkDir.filePath(QStringLiteral("port"));
    Simulator simulator(link);
    flashtool::SerialHandle handle(QStringLiteral("port_name_1"));
    auto *worker = handle.findChild<SerialThread *>();
    if (simulator.port().isEmpty() || !worker || !handle.openPort(link, 256000))
        return {};
    std::optional<Clock::time_point> endedAt;
    flashtool::UpgradeOutcome outcome;
    QObject::connect(
        &handle, &flashtool::SerialHandle::upgradeEnded, [&](const flashtool::UpgradeOutcome &o) {
            outcome = o;
            endedAt = Clock::now();
        });
    handle.setFirmwareData(image);
    SimulatorStream stream;
    QObject::connect(
        worker, &SerialThread::response, worker, [&stream](QByteArray s, QDateTime) { stream.feed(s); },
        Qt::DirectConnection);
    UpgradeRun run;
    qint64 sentBytes = 0;
    QObject::connect(&handle, &flashtool::SerialHandle::upgradeProgress,
        [&sentBytes](qint64 sent, qint64) { sentBytes = sent; });
    sleepInEventLoop(300);

    const QByteArray payload = upgradeRequestPayload(image);
    const Clock::time_point start = Clock::now();
    handle.startUpgrade(flashtool::calcCrc32(0, image.constData(), quint32(image.size())), imageVersion);
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (endedAt || Clock::now() - start > waitLimit)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    // The last progress report comes with the connection's next tick.
    QElapsedTimer lastReport;
    lastReport.start();
    while (sentBytes < image.size() && lastReport.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    run.verdict = stream.result();
    run.totalMs = millisecondsSince(start, stream.verdictTime());
    run.finished = endedAt && outcome.kind == flashtool::UpgradeOutcome::Kind::Finished
        && outcome.versionAfter == QString::number(imageVersion);
    run.wholeMs = endedAt ? millisecondsSince(start, *endedAt) : 0;
    run.received = stream.byteCount();
    run.medianExchangeUs = stream.medianExchangeUs();
    // Each request answered once, every byte sent: the simulator asks for the next block only
    // once it has the previous one.
    run.blocksAnswered = sentBytes == image.size() ? stream.requestCount() : 0;
    run.sent = flashtool::frames::buildFrame(payload).size();
    for (int block = 0; block < run.blocksAnswered; ++block)
        run.sent += flashtool::frames::buildFrame(
            flashtool::payloads::blockReply(image, quint16(block), blockLength))
                        .size();
    return run;
}

// The bare responder's frames, built here: AA BB L or AA 55 L-low L-high
// (L = payload + 2), payload, 16-bit byte sum high byte first.
QByteArray linkFrame(const QByteArray &payload)
{
    const int length = payload.size() + 2;
    QByteArray frame = length <= 255 ? QByteArray::fromHex("AABB") + char(length)
                                     : QByteArray::fromHex("AA55") + char(length & 0xFF) + char(length >> 8);
    frame += payload;
    quint16 sum = 0;
    for (char byte : frame)
        sum = quint16(sum + quint8(byte));
    return frame + char(sum >> 8) + char(sum & 0xFF);
}

std::vector<QByteArray> prebuiltReplies(const QByteArray &image)
{
    std::vector<QByteArray> replies;
    for (int block = 0; block < blockCount; ++block)
        replies.push_back(linkFrame(QByteArray::fromHex("3730") + char(block & 0xFF) + char(block >> 8)
            + image.mid(block * blockLength, blockLength)));
    return replies;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

UpgradeRun runBareResponder(const QByteArray &image)
{
    Simulator simulator;
    const int fd = ::open(qPrintable(simulator.port()), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return {};
    termios raw {};
    tcgetattr(fd, &raw);
    cfmakeraw(&raw);
    tcsetattr(fd, TCSANOW, &raw);
    const std::vector<QByteArray> replies = prebuiltReplies(image);
    const QByteArray request = linkFrame(upgradeRequestPayload(image));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    UpgradeRun run;
    SimulatorStream stream;
    const Clock::time_point start = Clock::now();
    bool lineOk = writeAll(fd, request);
    run.sent = request.size();
    char buffer[4096];
    while (lineOk && stream.result() == 0 && Clock::now() - start < waitLimit) {
        pollfd watch { fd, POLLIN, 0 };
        if (poll(&watch, 1, 100) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        stream.feed(QByteArray(buffer, int(n)));
        for (int block : stream.takeBlockRequests()) {
            if (block >= blockCount || !writeAll(fd, replies[size_t(block)]))
                lineOk = false;
            run.sent += replies[size_t(block)].size();
            ++run.blocksAnswered;
        }
    }
    ::close(fd);
    run.verdict = stream.result();
    run.totalMs = millisecondsSince(start, stream.verdictTime());
    run.received = stream.byteCount();
    run.medianExchangeUs = stream.medianExchangeUs();
    return run;
}

double wireMs(const UpgradeRun &run)
{
    return double(run.sent + run.received) / linkBytesPerSecond * 1000.0;
}

double ratioToWire(const UpgradeRun &run)
{
    return run.totalMs / wireMs(run);
}

bool completed(const char *who, const UpgradeRun &run)
{
    if (run.verdict == 1 && run.blocksAnswered == blockCount)
        return true;
    std::printf("%s: the upgrade did not complete (%d of %d blocks, %s)\n", who, run.blocksAnswered,
        blockCount, run.verdict < 0 ? "refused by the simulator" : "no verdict");
    return false;
}

// A block request (11 bytes) and its reply (266 bytes) on the wire.
constexpr double exchangeWireUs = (blockRequestSize + 266) / linkBytesPerSecond * 1e6;

void printRun(const char *who, const UpgradeRun &run)
{
    std::printf("  %-15s total %8.1f ms, %.3fx the wire time; median exchange %6.0f µs (wire %.0f, +%.0f)\n",
        who, run.totalMs, ratioToWire(run), run.medianExchangeUs, exchangeWireUs,
        run.medianExchangeUs - exchangeWireUs);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("load average before: %s\n", loadAverage().constData());
    const QByteArray image = randomImage();
    std::printf("upgrade of %d bytes in %d blocks of %d against htz-sim --pace, %d rounds:\n", imageSize,
        blockCount, blockLength, rounds);
    std::vector<double> floorRatios;
    std::vector<double> flashtoolRatios;
    std::vector<double> floorExchanges;
    std::vector<double> flashtoolExchanges;
    std::vector<double> wholeRatios;
    for (int round = 1; round <= rounds; ++round) {
        const UpgradeRun floor = runBareResponder(image);
        const UpgradeRun flashtool = runFlashtool(image);
        if (!completed("bare responder", floor) || !completed("flashtool", flashtool))
            return 1;
        if (!flashtool.finished) {
            std::printf("flashtool: the upgrade did not end finished with the new version\n");
            return 1;
        }
        if (round == 1)
            std::printf("bytes sent %lld, received %lld, wire time %.1f ms; every image verified\n",
                static_cast<long long>(flashtool.sent), static_cast<long long>(flashtool.received),
                wireMs(flashtool));
        std::printf("round %d\n", round);
        printRun("bare responder", floor);
        printRun("flashtool", flashtool);
        floorRatios.push_back(ratioToWire(floor));
        flashtoolRatios.push_back(ratioToWire(flashtool));
        floorExchanges.push_back(floor.medianExchangeUs / exchangeWireUs);
        wholeRatios.push_back(flashtool.wholeMs / (floor.totalMs + returnAfterMs));
        std::printf("  %-15s until the returned instrument told its version: %8.1f ms (responder + return "
                    "%.1f ms)\n",
            "flashtool", flashtool.wholeMs, floor.totalMs + returnAfterMs);
        flashtoolExchanges.push_back(flashtool.medianExchangeUs / exchangeWireUs);
    }
    const double ratio = median(flashtoolRatios) / median(floorRatios);
    std::printf("median of the rounds: flashtool %.3fx the wire time, bare responder %.3fx; flashtool %.4fx "
                "the responder (target <= %.2fx) %s\n",
        median(flashtoolRatios), median(floorRatios), ratio, targetRatio,
        ratio <= targetRatio ? "OK" : "MISSED");
    // The typical exchange leaves out the host's rare long stalls that the totals carry.
    std::printf("median exchange against its wire time: flashtool %.3fx, bare responder %.3fx\n",
        median(flashtoolExchanges), median(floorExchanges));
    const double whole = median(wholeRatios);
    std::printf(
        "whole upgrade with the instrument's return (%d ms): flashtool %.4fx the responder's total plus "
        "the return (target <= %.2fx) %s\n",
        returnAfterMs, whole, wholeTargetRatio, whole <= wholeTargetRatio ? "OK" : "MISSED");
    std::printf("load average after: %s\n", loadAverage().constData());
    return 0;
}
