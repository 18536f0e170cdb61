// Deterministic simulation of firmware upgrades: flashtool's real frame assembler and upgrade
// exchange against the simulator's boot loader (its own frame code), joined by a model line, all
// on one thread and one virtual clock. Each schedule draws its faults from its seed: bytes flipped
// anywhere, frames dropped, repeated or cut, stale bytes before the start, stalls, hang-ups, late
// status 3, restarts with and without a return (and returns with the old version). After each
// run the invariants must hold; a failing seed is printed and replays alone:
//   FLASH_SIM_SEED=1234 tst_flash_simulation
// FLASH_SIM_SCHEDULES sets how many schedules run (default 100000).
#include "bootloader.h"
#include "bootmessages.h"
#include "frameassembler.h"
#include "simcrc.h"
#include "simframes.h"
#include "upgradeexchange.h"
#include "upgradeprotocol.h"

#include <QtTest>
#include <algorithm>
#include <deque>
#include <random>

using namespace flashtool;

namespace {

constexpr qint64 stallMs = 5000; // the PC's stall time
constexpr qint64 returnMs = 8000; // the PC's wait for the restart and the return
constexpr qint64 reopenEveryMs = 200; // how often the PC looks for the returned port
constexpr qint64 bootPollMs = 50; // how often the boot loader's watchdog runs
constexpr qint64 horizonMs = 600000; // every schedule must end long before this
const QByteArray versionBefore = "20240301";
constexpr quint32 imageVersion = 20240717;

// What can happen to the line and the instrument in one schedule.
struct Schedule
{
    quint64 seed = 0;
    QByteArray image;
    sim::UpgradeOptions boot;
    int faultPercent = 0; // share of frames hit by a line fault
    QByteArray staleBytes; // waiting on the line when the upgrade starts
    qint64 hangUpAtMs = -1; // the line dies for good
    bool restarts = true; // after a verified image
    qint64 restartDelayMs = 0;
    qint64 returnDelayMs = -1; // -1: does not come back
    bool keepsOldVersion = false; // comes back with the old firmware: the upgrade did not take
};

class Random
{
public:
    explicit Random(quint64 seed)
        : engine(seed)
    { }
    // 0 .. n-1
    qint64 below(qint64 n) { return qint64(engine() % quint64(n)); }
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    bool percent(int p) { return below(100) < p; }

private:
    std::mt19937_64 engine;
};

Schedule drawSchedule(quint64 seed)
{
    Random random(seed);
    Schedule s;
    s.seed = seed;
    s.image.resize(int(random.between(1, 2000)));
    for (char &byte : s.image)
        byte = char(random.below(256));
    // Frame headers inside the image now and then.
    if (s.image.size() > 2 && random.percent(30))
        s.image.replace(int(random.below(s.image.size() - 1)), 2, QByteArray::fromHex("AABB"));
    s.boot.blockLength = int(random.between(8, 300));
    s.boot.blockTimeoutMs = int(random.between(300, 3000));
    s.boot.corruptBlocks = random.percent(10);
    s.boot.verifyDelayMs = random.percent(30) ? int(random.between(0, 10000)) : 0;
    s.boot.repeatRequests = random.percent(10);
    const int faultLevels[] = { 0, 0, 1, 5, 15, 40 };
    s.faultPercent = faultLevels[random.below(6)];
    if (random.percent(30)) {
        s.staleBytes.resize(int(random.between(1, 40)));
        for (char &byte : s.staleBytes)
            byte = char(random.below(256));
    }
    if (random.percent(15))
        s.hangUpAtMs = random.between(0, 20000);
    s.restarts = random.percent(90);
    s.restartDelayMs = random.between(0, 3000);
    // Usually back in time, sometimes too late, sometimes never.
    if (random.percent(80))
        s.returnDelayMs = random.between(50, returnMs + 2000);
    s.keepsOldVersion = random.percent(10);
    return s;
}

// One direction of the line: chunks arrive in order, each at its time.
struct Direction
{
    std::deque<std::pair<qint64, QByteArray>> chunks;
    qint64 lastArrivalMs = 0;

    void carry(qint64 atMs, const QByteArray &bytes)
    {
        lastArrivalMs = std::max(lastArrivalMs, atMs);
        chunks.emplace_back(lastArrivalMs, bytes);
    }
    qint64 nextArrival() const { return chunks.empty() ? horizonMs : chunks.front().first; }
};

// The run and what it saw, for the invariants.
class World
{
public:
    explicit World(const Schedule &schedule)
        : s(schedule)
        , random(schedule.seed ^ 0x5EEDF00Dull)
        , boot(schedule.boot)
    {
        boot.setFirmwareVersion(versionBefore);
        boot.setImageSink([this](const QByteArray &stored, bool verified) {
            if (verified)
                verifiedImage = stored;
        });
    }

    QString run();
    std::optional<UpgradeOutcome::Kind> kind() const
    {
        return outcome ? std::optional<UpgradeOutcome::Kind>(outcome->kind) : std::nullopt;
    }

private:
    void pcSends();
    void deliverToInstrument(const QByteArray &bytes);
    void deliverToPc(const QByteArray &bytes);
    void instrumentSends(const QList<QByteArray> &frames);
    void lineCarries(Direction &direction, const QByteArray &frame);
    void portGoes();
    void collectOutcome();
    QString checkInvariants() const;

    const Schedule &s;
    Random random;
    qint64 now = 0;
    sim::BootLoader boot;
    sim::RequestReader instrumentReader;
    FrameAssembler assembler;
    UpgradeExchange exchange;
    Direction toInstrument;
    Direction toPc;
    bool portUp = true;
    bool hungUp = false;
    qint64 restartAtMs = -1; // the boot loader said "done": its port goes then
    qint64 backAtMs = -1; // its port is there again
    bool returned = false;
    QByteArray verifiedImage;
    bool statusThreeSent = false;
    bool statusThreeHeard = false; // reached the PC whole while the upgrade ran
    qint64 lastProgressMs = 0; // a reply that added bytes went out
    qint64 sentBefore = 0;
    std::optional<UpgradeOutcome> outcome;
    qint64 outcomeAtMs = -1;
    int outcomes = 0;
    int largestPending = 0;
};

void World::lineCarries(Direction &direction, const QByteArray &frame)
{
    const qint64 latency = random.between(1, 20);
    if (!random.percent(s.faultPercent)) {
        direction.carry(now + latency, frame);
        return;
    }
    QByteArray bytes = frame;
    switch (random.below(5)) {
    case 0: // a byte flipped anywhere: header, length, data or sum
    {
        const int at = int(random.below(bytes.size()));
        bytes[at] = char(bytes.at(at) ^ char(1 << random.below(8)));
    }
        direction.carry(now + latency, bytes);
        break;
    case 1: // lost
        break;
    case 2: // repeated
        direction.carry(now + latency, bytes);
        direction.carry(now + latency, bytes);
        break;
    case 3: { // cut in two with a gap
        const int at = int(random.between(1, bytes.size() - 1));
        direction.carry(now + latency, bytes.left(at));
        direction.carry(now + latency + random.between(1, 40), bytes.mid(at));
        break;
    }
    default: // the line stalls: this and everything after it waits
        direction.carry(now + latency + random.between(100, stallMs + 3000), bytes);
        break;
    }
}

void World::pcSends()
{
    for (const UpgradeSend &send : exchange.takeSends()) {
        if (!portUp) {
            exchange.writeFailed(send, WriteFailure::PortGone, now);
            continue;
        }
        lineCarries(toInstrument, send.frame);
        exchange.written(send, now);
        if (exchange.sentBytes() > sentBefore) {
            sentBefore = exchange.sentBytes();
            lastProgressMs = now;
        }
    }
    collectOutcome();
}

void World::instrumentSends(const QList<QByteArray> &frames)
{
    for (const QByteArray &frame : frames) {
        // 37 11 status: 3 rejects, 0 is "done", after which the instrument restarts.
        if (frame.size() > 5 && quint8(frame[3]) == 0x37 && quint8(frame[4]) == 0x11) {
            if (quint8(frame[5]) == sim::messages::UpgradeFailed)
                statusThreeSent = true;
            if (quint8(frame[5]) == sim::messages::UpgradeDone && s.restarts && restartAtMs < 0)
                restartAtMs = now + 30 + s.restartDelayMs;
        }
        if (portUp)
            lineCarries(toPc, frame);
    }
}

void World::deliverToInstrument(const QByteArray &bytes)
{
    for (const sim::RequestFrame &request : instrumentReader.feed(bytes, now).frames) {
        if (request.command == sim::messages::upgradeCommand)
            instrumentSends(boot.handle(request.data, now));
    }
}

void World::deliverToPc(const QByteArray &bytes)
{
    for (const QByteArray &frame : assembler.feed(bytes)) {
        if (exchange.running() && frame.size() > 5 && quint8(frame[4]) == 0x11
            && quint8(frame[5]) == sim::messages::UpgradeFailed)
            statusThreeHeard = true;
        exchange.receive(frame, now);
        pcSends();
    }
    largestPending = std::max(largestPending, assembler.pendingSize());
}

// Unplugged or restarting: whatever is on the line is lost.
void World::portGoes()
{
    portUp = false;
    toInstrument.chunks.clear();
    toPc.chunks.clear();
    exchange.portClosed(now);
    collectOutcome();
}

void World::collectOutcome()
{
    if (const auto ended = exchange.takeOutcome()) {
        ++outcomes;
        outcome = ended;
        outcomeAtMs = now;
    }
}

QString World::run()
{
    deliverToPc(s.staleBytes);
    exchange.start(
        s.image, sim::imageCrc32(s.image), imageVersion, QString::fromLatin1(versionBefore),
        [] {
            UpgradeTimings timings;
            timings.stalledMs = int(stallMs);
            timings.returnMs = int(returnMs);
            return timings;
        }(),
        now);
    pcSends();
    qint64 nextBootPoll = bootPollMs;
    qint64 nextReopen = 0;
    int stepsWithoutTime = 0;
    while (exchange.running() && now < horizonMs) {
        const qint64 before = now;
        qint64 next = std::min({ toPc.nextArrival(), toInstrument.nextArrival(), exchange.nextDeadline() });
        if (boot.upgradeRunning())
            next = std::min(next, nextBootPoll);
        if (s.hangUpAtMs >= 0 && !hungUp)
            next = std::min(next, s.hangUpAtMs);
        if (restartAtMs >= 0 && portUp)
            next = std::min(next, restartAtMs);
        if (exchange.awaitingPort() && backAtMs >= 0)
            next = std::min(next, std::max(backAtMs, nextReopen));
        now = std::max(now, next);

        if (s.hangUpAtMs >= 0 && !hungUp && now >= s.hangUpAtMs) {
            hungUp = true;
            if (portUp)
                portGoes();
        }
        if (restartAtMs >= 0 && portUp && now >= restartAtMs && !hungUp) {
            restartAtMs = -1;
            portGoes();
            if (s.returnDelayMs >= 0)
                backAtMs = now + s.returnDelayMs;
        }
        if (exchange.awaitingPort() && backAtMs >= 0 && now >= backAtMs && now >= nextReopen) {
            // The restarted instrument: a fresh line, its new firmware (or the old one).
            portUp = true;
            returned = true;
            instrumentReader = sim::RequestReader();
            if (s.keepsOldVersion)
                boot.setFirmwareVersion(versionBefore);
            assembler.clear();
            exchange.portReopened(now);
            pcSends();
        }
        if (exchange.awaitingPort())
            nextReopen = now + reopenEveryMs;
        while (!toInstrument.chunks.empty() && toInstrument.chunks.front().first <= now) {
            const QByteArray bytes = toInstrument.chunks.front().second;
            toInstrument.chunks.pop_front();
            deliverToInstrument(bytes);
        }
        while (!toPc.chunks.empty() && toPc.chunks.front().first <= now) {
            const QByteArray bytes = toPc.chunks.front().second;
            toPc.chunks.pop_front();
            deliverToPc(bytes);
        }
        if (now >= nextBootPoll) {
            instrumentSends(boot.poll(now));
            nextBootPoll = now + bootPollMs;
        }
        exchange.tick(now);
        pcSends();
        stepsWithoutTime = now == before ? stepsWithoutTime + 1 : 0;
        if (stepsWithoutTime > 10000)
            return QStringLiteral("time stands still at %1 ms (phase %2)")
                .arg(now)
                .arg(int(exchange.phase()));
    }
    return checkInvariants();
}

QString World::checkInvariants() const
{
    if (outcomes != 1)
        return QStringLiteral("%1 outcomes (state %2 at %3 ms)")
            .arg(outcomes)
            .arg(int(exchange.phase()))
            .arg(now);
    if (largestPending > frames::maxShortFrameSize)
        return QStringLiteral("the assembler held %1 bytes").arg(largestPending);
    const UpgradeOutcome &o = *outcome;
    const QString said = describeOutcome(o);
    if (statusThreeHeard && o.kind != UpgradeOutcome::Kind::Rejected)
        return QStringLiteral("a status 3 arrived, yet: ") + said;
    switch (o.kind) {
    case UpgradeOutcome::Kind::Finished: {
        if (!returned || verifiedImage != s.image || o.sentBytes != s.image.size())
            return QStringLiteral("finished without the image delivered and the instrument back: ") + said;
        const QString told
            = QString::fromLatin1(s.keepsOldVersion ? versionBefore : QByteArray::number(imageVersion));
        if (o.versionAfter != told || o.sameVersion() != s.keepsOldVersion)
            return QStringLiteral("finished with the wrong version: ") + said;
        break;
    }
    case UpgradeOutcome::Kind::Rejected:
        if (!statusThreeSent)
            return QStringLiteral("rejected without a status 3");
        break;
    case UpgradeOutcome::Kind::Interrupted:
        if (o.sentBytes >= s.image.size())
            return QStringLiteral("interrupted after every byte went out: ") + said;
        // Ended by silence only once no new bytes were asked for during the whole stall time,
        // and not a moment later.
        if (o.cause == UpgradeOutcome::Cause::NoRequests && outcomeAtMs - lastProgressMs != stallMs)
            return QStringLiteral("stall declared %1 ms after the last progress")
                .arg(outcomeAtMs - lastProgressMs);
        break;
    case UpgradeOutcome::Kind::Unconfirmed:
        if (o.sentBytes != s.image.size())
            return QStringLiteral("unconfirmed before every byte went out");
        break;
    case UpgradeOutcome::Kind::Impossible:
        return QStringLiteral("impossible: no block here is too long for a reply");
    }
    // A clean line to an instrument that restarts and comes back in time must end finished.
    const bool clean = s.faultPercent == 0 && s.hangUpAtMs < 0 && s.staleBytes.isEmpty() && s.restarts
        && !s.boot.corruptBlocks && s.returnDelayMs >= 0 && s.returnDelayMs + 200 < returnMs
        && s.boot.verifyDelayMs + s.restartDelayMs + 100 < returnMs;
    if (clean && o.kind != UpgradeOutcome::Kind::Finished)
        return QStringLiteral("a clean upgrade did not finish: ") + said;
    return QString();
}

quint64 environmentNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestFlashSimulation : public QObject
{
    Q_OBJECT

private slots:
    void schedulesKeepTheInvariants()
    {
        if (qEnvironmentVariableIsSet("FLASH_SIM_SEED")) {
            const quint64 seed = environmentNumber("FLASH_SIM_SEED", 0);
            const QString broken = World(drawSchedule(seed)).run();
            QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(broken)));
            return;
        }
        const quint64 count = environmentNumber("FLASH_SIM_SCHEDULES", 100000);
        QMap<int, int> kinds;
        for (quint64 seed = 1; seed <= count; ++seed) {
            const Schedule schedule = drawSchedule(seed);
            World world(schedule);
            const QString broken = world.run();
            if (!broken.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("seed %1: %2 (replay: FLASH_SIM_SEED=%1)").arg(seed).arg(broken)));
            ++kinds[int(*world.kind())];
        }
        qInfo("%llu schedules: finished %d, rejected %d, interrupted %d, unconfirmed %d", count,
            kinds.value(int(UpgradeOutcome::Kind::Finished)),
            kinds.value(int(UpgradeOutcome::Kind::Rejected)),
            kinds.value(int(UpgradeOutcome::Kind::Interrupted)),
            kinds.value(int(UpgradeOutcome::Kind::Unconfirmed)));
        // The schedules reach every way an upgrade can end here, or they prove little.
        if (count >= 1000) {
            for (const auto kind : { UpgradeOutcome::Kind::Finished, UpgradeOutcome::Kind::Rejected,
                     UpgradeOutcome::Kind::Interrupted, UpgradeOutcome::Kind::Unconfirmed })
                QVERIFY2(kinds.value(int(kind)) > 0, qPrintable(QString::number(int(kind))));
        }
    }
};

QTEST_GUILESS_MAIN(TestFlashSimulation)
#include "tst_flash_simulation.moc"
