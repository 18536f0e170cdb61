// The connection against htz-sim writing at the link's own rate (256000 baud, 8N1:
// 25,600 bytes/s). The baseline from the same run is the pure wire time of the bytes
// the simulator actually sent (counted as the worker hands the bursts over); the
// target is at most 1.05 times that.
//  - a download of all 1,000 generated records of 10 readings each, request to the
//    finished archive;
//  - one stored 400 x 250 8-bit picture (100,000 pixel bytes plus 1,078 header and
//    colour table bytes), request to the "pictures complete" event, with a check that
//    it arrived whole;
//  - 1,000 records over a line that damages 1 % of the frames, request to the download's
//    outcome, records asked for again included, against the wire time of the clean download
//    of the same instrument (target at most 1.05 times that), for three instruments (seeds),
//    each with its own damage; the archive must be the clean one.
//  - 2,000 records of 30 readings whose end frame comes damaged (it never arrives whole), and
//    the same with the end frame lost without a trace, request to the outcome, each against the
//    same download with its end frame whole (target at most 1.2 times that).
#include "programprocess.h"
#include "recordcodec.h"
#include "serialhandle.h"
#include "serialthread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <cstdio>

namespace {

constexpr double kLinkBytesPerSecond = 25600.0;
constexpr double kTargetRatio = 1.05;
constexpr double kCorruptedTargetRatio = 1.05;
constexpr double kLostEndTargetRatio = 1.2;
constexpr int kVid = 0x5656;
constexpr int kPid = 0x1001;
constexpr int kWaitMs = 120000;

// Counts the bytes the worker thread reads off the port, in the worker's own thread.
class ByteCounter
{
public:
    explicit ByteCounter(SerialHandle &handle)
    {
        auto *thread = handle.findChild<SerialThread *>();
        if (thread)
            QObject::connect(
                thread, &SerialThread::response, thread,
                [this](QByteArray s, QDateTime) { m_bytes += s.size(); }, Qt::DirectConnection);
        m_attached = thread != nullptr;
    }
    bool attached() const { return m_attached; }
    void reset() { m_bytes = 0; }
    qint64 bytes() const { return m_bytes; }

private:
    std::atomic<qint64> m_bytes { 0 };
    bool m_attached = false;
};

// Opens the simulator's port and lets the settings answer of the connect go by.
bool connectTo(SerialHandle &handle, const SimulatorProcess &simulator)
{
    if (simulator.port().isEmpty())
        return false;
    QEventLoop loop;
    QObject::connect(&handle, &SerialHandle::updateSetting, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    handle.setPortOverride(simulator.port());
    if (handle.connectDevice(kVid, kPid) != SerialHandle::ConnectResult::Connected)
        return false;
    loop.exec();
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    return true;
}

// Runs the event loop until `done` is set or the wait runs out; the elapsed ms, -1 on timeout.
template <typename Start> double timeUntil(const bool &done, Start start)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QElapsedTimer clock;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done || clock.elapsed() > kWaitMs)
            loop.quit();
    });
    clock.start();
    if (!start())
        return -1;
    poll.start();
    if (!done)
        loop.exec();
    return done ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

void printFigures(const char *what, double totalMs, qint64 bytes)
{
    const double wireMs = double(bytes) / kLinkBytesPerSecond * 1000.0;
    const double ratio = totalMs / wireMs;
    std::printf(
        "%s: %lld bytes received, total %.1f ms, wire time %.1f ms, ratio %.3fx (target <= %.2fx) %s\n", what,
        static_cast<long long>(bytes), totalMs, wireMs, ratio, kTargetRatio,
        ratio <= kTargetRatio ? "OK" : "MISSED");
}

QStringList records(int seed)
{
    return { "--records", "1000", "--readings", "10", "--pace", "--seed", QString::number(seed) };
}

// The clean download: its bytes (for the corrupted runs' baseline) and its archive.
struct CleanDownload
{
    qint64 bytes = 0;
    QByteArray archive;
};

bool benchDownload(int seed, CleanDownload *clean)
{
    SimulatorProcess simulator(QStringLiteral(HTZ_SIM_PATH), records(seed));
    SerialHandle handle(QStringLiteral("bench"));
    ByteCounter counter(handle);
    if (!connectTo(handle, simulator) || !counter.attached()) {
        std::printf("download: could not connect to htz-sim\n");
        return false;
    }
    bool done = false;
    QByteArray serialised;
    QObject::connect(&handle, &SerialHandle::readFromDev, [&](QByteArray s) {
        serialised = s;
        done = true;
    });
    handle.clearReaddataList();
    counter.reset();
    const double totalMs = timeUntil(done, [&] { return handle.send(QByteArray::fromHex("310101")); });
    Archive_T archive(Qt::Uninitialized);
    if (totalMs < 0 || !decodeArchive(serialised, &archive)) {
        std::printf("download: no archive arrived\n");
        return false;
    }
    qint64 readings = 0;
    for (const Measurement_T &measurement : archive.measurements)
        readings += measurement.readings.size();
    std::printf("download: %d records, %lld readings (%.2f per record)\n", int(archive.measurements.size()),
        static_cast<long long>(readings), double(readings) / qMax(1, int(archive.measurements.size())));
    printFigures(qPrintable(QStringLiteral("download, seed %1").arg(seed)), totalMs, counter.bytes());
    clean->bytes = counter.bytes();
    clean->archive = serialised;
    return archive.measurements.size() == 1000;
}

bool benchCorruptedDownload(const CleanDownload &clean, int seed)
{
    SimulatorProcess simulator(
        QStringLiteral(HTZ_SIM_PATH), records(seed) + QStringList { "--corrupt", "0.01" });
    SerialHandle handle(QStringLiteral("bench"));
    ByteCounter counter(handle);
    if (!connectTo(handle, simulator) || !counter.attached()) {
        std::printf("corrupted download: could not connect to htz-sim\n");
        return false;
    }
    bool done = false;
    TransferOutcome_T outcome;
    QByteArray serialised;
    QObject::connect(&handle, &SerialHandle::readFromDev, [&](QByteArray s) { serialised = s; });
    QObject::connect(&handle, &SerialHandle::transferFinished, [&](TransferOutcome_T finished) {
        if (finished.kind != TransferKind::Records)
            return;
        outcome = finished;
        done = true;
    });
    handle.clearReaddataList();
    counter.reset();
    const double totalMs = timeUntil(done, [&] { return handle.send(QByteArray::fromHex("310101")); });
    const bool same = totalMs >= 0 && outcome.isComplete() && serialised == clean.archive;
    const double wireMs = double(clean.bytes) / kLinkBytesPerSecond * 1000.0;
    const double ratio = totalMs / wireMs;
    std::printf("corrupted download, seed %d: %lld bytes received (%lld clean), total %.1f ms, clean wire "
                "time %.1f ms, ratio %.3fx (target <= %.2fx) %s; archive %s\n",
        seed, static_cast<long long>(counter.bytes()), static_cast<long long>(clean.bytes), totalMs, wireMs,
        ratio, kCorruptedTargetRatio, ratio <= kCorruptedTargetRatio ? "OK" : "MISSED",
        same ? "the clean one" : "NOT THE CLEAN ONE");
    return same;
}

// A whole BMP file: "BM" and the file size its header announces.
bool isWholeBmp(const QByteArray &bytes)
{
    if (bytes.size() < 54 || !bytes.startsWith("BM"))
        return false;
    const auto *size = reinterpret_cast<const uchar *>(bytes.constData() + 2);
    return qFromLittleEndian<quint32>(size) == quint32(bytes.size());
}

bool benchPicture()
{
    SimulatorProcess simulator(QStringLiteral(HTZ_SIM_PATH),
        { "--pictures", "1", "--picture-size", "400x250", "--pace", "--seed", "1" });
    SerialHandle handle(QStringLiteral("bench"));
    ByteCounter counter(handle);
    if (!connectTo(handle, simulator) || !counter.attached()) {
        std::printf("picture: could not connect to htz-sim\n");
        return false;
    }
    bool done = false;
    int lastPercent = -1;
    QObject::connect(&handle, &SerialHandle::updatePicPercent, [&](int percent) { lastPercent = percent; });
    QObject::connect(&handle, &SerialHandle::updatePic, [&](int kind, QString) { done = done || kind == 2; });
    handle.clearPictureState();
    counter.reset();
    const double totalMs = timeUntil(done, [&] { return handle.send(QByteArray::fromHex("330101")); });
    if (totalMs < 0 || handle.pictures().size() != 1) {
        std::printf("picture: the picture did not arrive\n");
        return false;
    }
    const QByteArray bmp = handle.pictures().first();
    const QImage image = QImage::fromData(bmp, "BMP");
    const bool whole = isWholeBmp(bmp) && !image.isNull() && lastPercent == 100;
    std::printf(
        "picture: %lld bytes, %dx%d, %d bits, decodes %s, BMP size field matches %s, last percent %d -> %s\n",
        static_cast<long long>(bmp.size()), image.width(), image.height(), image.depth(),
        image.isNull() ? "no" : "yes", isWholeBmp(bmp) ? "yes" : "no", lastPercent,
        whole ? "no chunk lost" : "CHUNKS LOST");
    printFigures("picture", totalMs, counter.bytes());
    return whole;
}

// Request to outcome of the download of `records`; -1 when it did not end complete.
double timeDownload(const QStringList &arguments, int records, QByteArray *archive)
{
    SimulatorProcess simulator(QStringLiteral(HTZ_SIM_PATH), arguments);
    SerialHandle handle(QStringLiteral("bench"));
    if (!connectTo(handle, simulator))
        return -1;
    bool done = false;
    TransferOutcome_T outcome;
    QObject::connect(&handle, &SerialHandle::readFromDev, [&](QByteArray s) { *archive = s; });
    QObject::connect(&handle, &SerialHandle::transferFinished, [&](TransferOutcome_T finished) {
        outcome = finished;
        done = finished.kind == TransferKind::Records;
    });
    handle.clearReaddataList();
    const double totalMs = timeUntil(done, [&] { return handle.send(QByteArray::fromHex("310101")); });
    return totalMs >= 0 && outcome.isComplete() && outcome.received == records ? totalMs : -1;
}

// Frame 1 answers the settings request of the connect; record n is frames 2n and 2n + 1, so
// the end frame of 2,000 records is frame 4002.
bool benchLostEndFrame()
{
    const QStringList records { "--records", "2000", "--readings", "30", "--pace", "--seed", "7" };
    QByteArray clean;
    const double cleanMs = timeDownload(records, 2000, &clean);
    bool ok = cleanMs >= 0;
    for (const auto &[fault, option] :
        { std::pair { "damaged", "--corrupt-frame" }, { "lost", "--drop-frame" } }) {
        QByteArray lost;
        const double lostMs = timeDownload(records + QStringList { option, "4002" }, 2000, &lost);
        if (cleanMs < 0 || lostMs < 0 || clean != lost) {
            std::printf("end frame %s: the download did not end complete (%.1f ms, %.1f ms)\n", fault,
                cleanMs, lostMs);
            ok = false;
            continue;
        }
        const double ratio = lostMs / cleanMs;
        std::printf("end frame %s: 2000 records x 30 readings, clean %.1f ms, end frame %s %.1f ms, ratio "
                    "%.3fx (target <= %.2fx) %s\n",
            fault, cleanMs, fault, lostMs, ratio, kLostEndTargetRatio,
            ratio <= kLostEndTargetRatio ? "OK" : "MISSED");
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    bool ok = benchPicture();
    for (int seed = 1; seed <= 3; ++seed) {
        CleanDownload clean;
        ok = benchDownload(seed, &clean) && benchCorruptedDownload(clean, seed) && ok;
    }
    ok = benchLostEndFrame() && ok;
    return ok ? 0 : 1;
}
