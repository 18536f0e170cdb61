// The exchanges against a model instrument over a model line, on a virtual clock: no port,
// no thread, no sleeping. Every run draws its instrument and its faults from a seed: bytes
// flipped anywhere (headers, length bytes and the last frame included), frames dropped,
// repeated or cut at any offset, requests lost on the way, stale bytes before the exchange,
// pauses, hang-ups with and without the port closing. The real exchange objects, the real
// splitter and the real frame checks are driven the way the connection drives them, and after
// every run the invariants are checked (the screenshot, which nothing asks for, is started by its
// start header as the connection does):
//  - exactly one outcome (at most one for the screenshot, whose start header may be lost);
//  - whatever is handed on is the instrument's, byte for byte; complete means all of it;
//  - not complete: every item not handed on is named missing (or lies after the picture an
//    all-pictures transfer says it stopped after, or its number never came through and the
//    outcome says so), and no item handed on is named missing;
//  - while the exchange runs, nothing waits longer than the stall time after the last byte or
//    the last request;
//  - the splitter holds at most one frame's worth of bytes, and the requests are bounded.
//
// HTZ_SIM_SCHEDULES sets the runs per kind (default 100000); HTZ_SIM_SEED=N replays one seed
// (with the kind given as the test function, e.g. `tst_exchange_sim records`).
#include "framecodec.h"
#include "framesplitter.h"
#include "pictureexchange.h"
#include "protocol.h"
#include "recordexchange.h"
#include "screenshotexchange.h"
#include "shortexchanges.h"
#include "testframes.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>

namespace {

constexpr qint64 kByteUs = 39; // 256000 baud, 10 bits a byte: 39.06 µs
constexpr qint64 kSettleUs = 10000; // the worker hands a burst over 10 ms after its last byte
constexpr qint64 kBurstLimit = 1024;
constexpr qint64 kTickUs = 20000; // the connection passes the clock in every 20 ms
constexpr int kStallMs = 3000;
constexpr qint64 kGiveUpUs = qint64(30) * 60 * 1000 * 1000; // a run that has not ended by then hangs
constexpr int kMostRequests = 400;

using Rng = std::mt19937_64;

int draw(Rng &rng, int low, int high) // inclusive
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

bool chance(Rng &rng, double p)
{
    return p > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < p;
}

QByteArray word(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

QByteArray valueText(double value)
{
    return QByteArray::number(value, 'f', 1).rightJustified(6, ' ');
}

struct Record
{
    int number = 0;
    QList<double> readings;
    double upper = 960.0;
    double lower = 170.0;
};

struct Picture
{
    int number = 0;
    QByteArray bmp;
};

// A 24-bit BMP of w x h pixels filled from the generator.
QByteArray bmpOf(Rng &rng, int width, int height)
{
    const int row = (width * 3 + 3) / 4 * 4;
    const int size = 54 + row * height;
    QByteArray bmp(size, '\0');
    const auto put32 = [&bmp](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, quint32(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, quint32(row * height));
    for (int i = 54; i < size; ++i)
        bmp[i] = char(draw(rng, 0, 255));
    return bmp;
}

// The settings the instrument holds, as codes and wire limits.
struct Settings
{
    int kind = 1;
    int material = 1;
    int device = 1;
    int direction = 1;
    int count = 5;
    int unit = 1;
    int upperWire = 9000;
    int lowerWire = 1000;

    QByteArray block() const
    {
        QByteArray s(1, '\0');
        s += char(material);
        s += char(device);
        s += char(direction);
        s += char(count);
        s += char(unit);
        s += char(kind);
        s += word(0) + word(upperWire) + word(0) + word(lowerWire);
        return s;
    }
};

// Stands for the button on the instrument that sends its screen: no request of the program.
const QByteArray kScreenButton("screen");

// The model instrument: answers each request it hears with frames.
struct Instrument
{
    QList<Record> records;
    QList<Picture> pictures;
    QByteArray screen;
    Settings settings;
    QList<int> refusedCodes; // single-setting writes it does not take
    int chunk = 64;
    bool longChunks = false;

    QByteArray header(int start, int end, int number) const
    {
        QByteArray data("=");
        data += word(0) + word(start) + word(end) + word(number);
        data += QByteArray::fromHex("1805010a1e") + QByteArray::fromHex("0102030001");
        return TestFrames::shortFrame(Protocol::RecordHeader, data);
    }

    QByteArray values(const Record &record) const
    {
        QByteArray data("=");
        for (const double reading : record.readings)
            data += valueText(reading);
        data += valueText(record.upper) + valueText(record.lower) + valueText(0);
        return TestFrames::shortFrame(Protocol::RecordValues, data);
    }

    QByteArray pictureHeader(quint8 state, int number, int size) const
    {
        QByteArray data(1, char(Protocol::kPictureHeader));
        data += char(state);
        data += word(number) + word(size >> 16) + word(size & 0xFFFF);
        return TestFrames::shortFrame(Protocol::StoredPicture, data);
    }

    QList<QByteArray> recordsBetween(int first, int last) const
    {
        QList<QByteArray> out;
        QList<const Record *> chosen;
        for (const Record &record : records) {
            if (record.number >= first && record.number <= last)
                chosen << &record;
        }
        for (const Record *record : chosen) {
            out << header(chosen.first()->number, chosen.last()->number, record->number);
            out << values(*record);
        }
        out << TestFrames::shortFrame(Protocol::RecordHeader, QByteArray(1, '\0'));
        return out;
    }

    QList<QByteArray> picturesBetween(int first, int last) const
    {
        QList<QByteArray> out;
        int lastSent = -1;
        for (const Picture &picture : pictures) {
            if (picture.number < first || picture.number > last)
                continue;
            out << pictureHeader(Protocol::Searching, picture.number, 0);
            out << pictureHeader(Protocol::Follows, picture.number, picture.bmp.size());
            for (int at = 0; at < picture.bmp.size(); at += chunk)
                out << (longChunks ? TestFrames::longFrame : TestFrames::shortFrame)(Protocol::StoredPicture,
                    QByteArray(1, char(Protocol::kPictureChunk)) + picture.bmp.mid(at, chunk));
            lastSent = picture.number;
        }
        if (lastSent < 0)
            return { pictureHeader(Protocol::NoPictures, 0, 0) };
        return out << pictureHeader(Protocol::PicturesEnd, lastSent, 0);
    }

    QList<QByteArray> screenshot() const
    {
        const auto header = [this](quint8 state) {
            QByteArray data(1, char(Protocol::kPictureHeader));
            data += char(state);
            data += QByteArray("screen.bmp").leftJustified(20, '\0');
            data += word(screen.size() >> 16) + word(screen.size() & 0xFFFF);
            return TestFrames::shortFrame(Protocol::Screenshot, data);
        };
        QList<QByteArray> out { header(Protocol::ScreenshotStart) };
        for (int at = 0; at < screen.size(); at += chunk)
            out << (longChunks ? TestFrames::longFrame : TestFrames::shortFrame)(Protocol::Screenshot,
                QByteArray(1, char(Protocol::kPictureChunk)) + screen.mid(at, chunk));
        return out << header(Protocol::ScreenshotEnd);
    }

    void write(const QByteArray &payload)
    {
        const int code = quint8(payload.at(1));
        if (refusedCodes.contains(code))
            return;
        const int value = quint8(payload.at(2));
        switch (code) {
        case 0x06:
            settings.kind = value;
            break;
        case 0x01:
        case 0x02:
            settings.material = value;
            break;
        case 0x03:
            settings.direction = value;
            break;
        case 0x04:
            settings.count = value;
            break;
        case 0x05:
            settings.unit = value;
            break;
        case 0x07:
            settings.upperWire = quint8(payload.at(4)) * 256 + quint8(payload.at(5));
            break;
        case 0x08:
            settings.lowerWire = quint8(payload.at(4)) * 256 + quint8(payload.at(5));
            break;
        }
    }

    QList<QByteArray> answer(const QByteArray &payload)
    {
        const QByteArray hex = payload.toHex();
        if (payload == kScreenButton)
            return screenshot();
        if (hex == "304e")
            return { TestFrames::shortFrame(Protocol::SettingsBlock, settings.block()) };
        if (hex.startsWith("30") && payload.size() >= 3) {
            write(payload);
            return {};
        }
        if (hex == "310101")
            return recordsBetween(0, 0xFFFF);
        if (hex == "330101")
            return picturesBetween(0, 0xFFFF);
        const auto rangeArgs = [&payload](int *first, int *last) {
            const int a = quint8(payload.at(2)) * 256 + quint8(payload.at(3));
            const int b = quint8(payload.at(4)) * 256 + quint8(payload.at(5));
            *first = qMin(a, b);
            *last = qMax(a, b);
        };
        int first = 0;
        int last = 0;
        if (hex.startsWith("3102") && payload.size() == 6) {
            rangeArgs(&first, &last);
            return recordsBetween(first, last);
        }
        if (hex.startsWith("3302") && payload.size() == 6) {
            rangeArgs(&first, &last);
            return picturesBetween(first, last);
        }
        if (hex == "310102") {
            if (records.isEmpty())
                return { header(0, 0, 0) };
            return { header(records.first().number, records.last().number, records.first().number) };
        }
        if (hex == "330102") {
            if (pictures.isEmpty())
                return { pictureHeader(Protocol::NoPictures, 0, 0) };
            return { header(pictures.first().number, pictures.last().number, pictures.first().number) };
        }
        return {};
    }
};

// How badly the line treats this run.
struct Faults
{
    double flip = 0; // a frame gets one byte changed
    double drop = 0;
    double repeat = 0;
    double cut = 0; // a frame loses its tail
    double pause = 0; // the instrument pauses before a frame
    double lostRequest = 0; // a request never reaches the instrument
    double splitBurst = 0; // the worker hands a burst over early, at any byte
    qint64 hangUpAt = -1; // µs; the line goes dead then
    qint64 closeAfter = -1; // µs after the hang-up the port closes (-1: it stays open, silent)
};

Faults drawFaults(Rng &rng)
{
    Faults f;
    const int level = draw(rng, 0, 9);
    if (level >= 3) {
        const double scale = level >= 8 ? 0.2 : 0.04;
        f.flip = std::uniform_real_distribution<double>(0, scale)(rng);
        f.drop = std::uniform_real_distribution<double>(0, scale)(rng);
        f.repeat = std::uniform_real_distribution<double>(0, scale)(rng);
        f.cut = std::uniform_real_distribution<double>(0, scale)(rng);
        f.pause = std::uniform_real_distribution<double>(0, scale / 2)(rng);
        f.lostRequest = std::uniform_real_distribution<double>(0, scale)(rng);
    }
    f.splitBurst = std::uniform_real_distribution<double>(0, 0.3)(rng);
    if (chance(rng, 0.15)) {
        f.hangUpAt = draw(rng, 0, 400000);
        f.closeAfter = chance(rng, 0.6) ? draw(rng, 0, 100000) : -1;
    }
    return f;
}

// One run: the line between the exchange and the instrument, with its clock.
class Run
{
public:
    Run(quint64 seed, Exchange &exchange, Instrument &instrument)
        : m_rng(seed)
        , m_exchange(exchange)
        , m_instrument(instrument)
        , m_splitter(quietRules())
    {
        m_faults = drawFaults(m_rng);
    }

    Rng &rng() { return m_rng; }
    void setRepeatsAlone() { m_repeatsAlone = true; }
    QString violation() const { return m_violation; }
    int outcomes() const { return m_outcomes; }

    // Bytes left on the line by an earlier exchange: garbage, the tail of a frame, whole
    // frames; all reach the splitter before the request goes out.
    void staleBytes()
    {
        if (!chance(m_rng, 0.3))
            return;
        QByteArray stale;
        for (int i = draw(m_rng, 0, 8); i > 0; --i)
            stale += char(draw(m_rng, 0, 255));
        const QByteArray old = chance(m_rng, 0.5)
            ? TestFrames::shortFrame(Protocol::RecordHeader, QByteArray(1, '\0'))
            : m_instrument.pictureHeader(Protocol::PicturesEnd, 3, 0);
        stale += chance(m_rng, 0.5) ? old : old.mid(draw(m_rng, 0, old.size() - 1));
        if (chance(m_rng, 0.3)) // a header begun and never finished
            stale += m_instrument.header(1, 9, 4).left(draw(m_rng, 1, 20));
        deliver(stale, 0);
    }

    // An exchange nothing asks for: the instrument sends on its own, and the frame `startsIt`
    // accepts starts the exchange (again), as the connection does.
    void playUnasked(const std::function<bool(const FrameCodec::Frame &)> &startsIt)
    {
        m_startsIt = startsIt;
        m_lastActivity = m_now;
        send(kScreenButton);
        while ((m_exchange.isRunning() || !m_bursts.empty()) && m_violation.isEmpty())
            advanceTo(nextEventTime());
        if (m_violation.isEmpty() && m_outcomes > 1)
            fail(QStringLiteral("%1 outcomes").arg(m_outcomes));
    }

    void play()
    {
        m_lastActivity = m_now;
        take(m_exchange.start(ms(m_now)));
        while (m_exchange.isRunning() && m_violation.isEmpty()) {
            const qint64 next = nextEventTime();
            if (next > kGiveUpUs) {
                fail(QStringLiteral("still running after 30 minutes of virtual time"));
                return;
            }
            advanceTo(next);
        }
        if (m_violation.isEmpty() && m_outcomes != 1)
            fail(QStringLiteral("%1 outcomes").arg(m_outcomes));
    }

private:
    static FrameCodec::FrameRules quietRules()
    {
        FrameCodec::FrameRules rules;
        rules.logFailures = false;
        return rules;
    }
    static qint64 ms(qint64 us) { return us / 1000; }

    void fail(const QString &what)
    {
        if (m_violation.isEmpty())
            m_violation = what;
    }

    // HTZ_SIM_TRACE=1 with a replayed seed shows what went over the line.
    static void trace(qint64 at, const char *what, const QByteArray &bytes)
    {
        static const bool on = qEnvironmentVariableIsSet("HTZ_SIM_TRACE");
        if (on)
            std::fprintf(stderr, "%9.3f ms %s %s\n", at / 1000.0, what,
                std::strcmp(what, "outcome") == 0 ? bytes.constData() : bytes.toHex(' ').constData());
    }

    bool lineDead(qint64 at) const { return m_faults.hangUpAt >= 0 && at >= m_faults.hangUpAt; }

    qint64 nextTick() const { return (m_now / kTickUs + 1) * kTickUs; }

    qint64 nextEventTime() const
    {
        qint64 next = nextTick();
        const qint64 deadline = m_exchange.deadline();
        if (deadline != kNoDeadline)
            next = qMax(next, ((deadline * 1000) / kTickUs + (deadline * 1000 % kTickUs ? 1 : 0)) * kTickUs);
        if (!m_bursts.empty())
            next = qMin(next, m_bursts.begin()->first.first);
        if (closeTime() >= 0 && !m_closed)
            next = qMin(next, qMax(closeTime(), m_now));
        return qMax(next, m_now);
    }

    qint64 closeTime() const
    {
        return m_faults.hangUpAt >= 0 && m_faults.closeAfter >= 0 ? m_faults.hangUpAt + m_faults.closeAfter
                                                                  : -1;
    }

    void advanceTo(qint64 time)
    {
        m_now = time;
        if (!m_bursts.empty() && m_bursts.begin()->first.first <= m_now) {
            const QByteArray bytes = m_bursts.begin()->second;
            m_bursts.erase(m_bursts.begin());
            deliver(bytes, m_now);
        } else if (!m_closed && closeTime() >= 0 && m_now >= closeTime()) {
            m_closed = true;
            m_bursts.clear();
            m_splitter.reset();
            take(m_exchange.interrupt(InterruptCause::Disconnected));
        } else if (m_now % kTickUs == 0) {
            checkWaiting();
            take(m_exchange.tick(ms(m_now)));
        }
    }

    // Nothing waits past the stall time after the last byte or the last request (one tick
    // of the connection's clock is its granularity).
    void checkWaiting()
    {
        if (m_exchange.isRunning() && m_now > m_lastActivity + qint64(kStallMs) * 1000 + 2 * kTickUs)
            fail(QStringLiteral("waited %1 ms after the last byte or request")
                     .arg(ms(m_now - m_lastActivity)));
    }

    // As the connection routes a burst: every exchange hears it, the splitter cuts it, damaged
    // slices go to every exchange, whole frames to their owner.
    void deliver(const QByteArray &bytes, qint64 at)
    {
        trace(at, "burst", bytes);
        if (!bytes.isEmpty())
            m_lastActivity = qMax(m_lastActivity, at);
        m_exchange.heard(ms(at));
        const QList<QByteArray> slices = m_splitter.feedMarkingNoise(bytes);
        if (m_splitter.heldBytes() > FrameCodec::kMaxFrameSize + kBurstLimit)
            fail(QStringLiteral("the splitter holds %1 bytes").arg(m_splitter.heldBytes()));
        for (const QByteArray &slice : slices) {
            const std::optional<FrameCodec::Frame> frame
                = slice.isEmpty() ? std::nullopt : FrameCodec::parseFrame(slice, quietRules());
            if (!frame
                || (frame->command == Protocol::StoredPicture
                    && Protocol::byteAt(frame->data, 0) == Protocol::kPictureHeader
                    && frame->data.size() < Protocol::kStoredPictureHeaderSize)) {
                trace(at, "  damaged", slice);
                take(m_exchange.damaged(ms(at), FrameCodec::damageOf(slice)));
            } else if (m_startsIt && m_startsIt(*frame)) {
                trace(at, "  start", slice.left(12));
                m_exchange.abandon();
                take(m_exchange.start(ms(at)));
                take(m_exchange.frame(*frame, ms(at)));
            } else if (m_exchange.isRunning() && m_exchange.owns(*frame)) {
                trace(at, "  frame", slice.left(12));
                take(m_exchange.frame(*frame, ms(at)));
            }
        }
        if (m_splitter.heldBytes() > 0)
            m_exchange.heldIncomplete();
    }

    void take(const ExchangeStep_T &step)
    {
        if (step.finished) {
            const TransferOutcome_T &outcome = m_exchange.outcome();
            trace(m_now, "outcome",
                QStringLiteral("result %1 cause %2 received %3 missing %4 unnamed %5 more after %6")
                    .arg(int(outcome.result))
                    .arg(int(outcome.cause))
                    .arg(outcome.received)
                    .arg(numberRuns(outcome.missing))
                    .arg(outcome.unnamedLost)
                    .arg(outcome.moreMayFollow ? outcome.stoppedAfter : -2)
                    .toUtf8());
            ++m_outcomes;
            checkWaiting();
        }
        for (const QByteArray &request : step.requests) {
            m_lastActivity = m_now;
            if (++m_requests > kMostRequests)
                fail(QStringLiteral("more than %1 requests").arg(kMostRequests));
            send(request);
        }
    }

    // The request reaches the instrument after its own wire time and the instrument's latency;
    // its answer goes on the wire behind whatever is still being sent.
    void send(const QByteArray &payload)
    {
        trace(m_now, "request", payload);
        const qint64 heardAt = m_now + (payload.size() + 5) * kByteUs + draw(m_rng, 300, 5000);
        if (lineDead(heardAt) || m_closed || chance(m_rng, m_faults.lostRequest))
            return;
        QByteArray wire;
        QList<qint64> byteTimes;
        qint64 t = qMax(heardAt, m_wireFreeAt);
        bool dropped = false;
        // A frame lost whole and another sent twice in one answer keep a picture's byte count
        // while changing its bytes, and no message carries a check of a whole picture: an
        // answer has whole frames lost or repeated, not both. For pictures a chunk sent twice
        // and one damaged elsewhere do the same when the damaged one is the last (its size is
        // not known), so there an answer with repeats has no other fault.
        const bool repeats = chance(m_rng, 0.5);
        const bool clean = repeats && m_repeatsAlone;
        for (QByteArray frame : m_instrument.answer(payload)) {
            if (chance(m_rng, m_faults.pause) && !clean)
                t += draw(m_rng, 100, kStallMs * 2) * 1000;
            // Two neighbours lost whole, without a byte of either left, are never both dropped:
            // a values frame and the next record's header gone that way leave that record's
            // values right behind the header before, and values frames carry no number. Any
            // trace of either (a byte, a cut, a changed byte) is enough to tell.
            dropped = !dropped && !repeats && chance(m_rng, m_faults.drop);
            if (dropped) {
                trace(t, "dropped", frame);
                continue;
            }
            if (chance(m_rng, m_faults.flip) && !clean) {
                const int at = draw(m_rng, 0, frame.size() - 1);
                frame[at] = char(frame.at(at) ^ char(draw(m_rng, 1, 255)));
            }
            if (chance(m_rng, m_faults.cut) && !clean)
                frame.truncate(draw(m_rng, 1, frame.size() - 1));
            const int copies = repeats && chance(m_rng, m_faults.repeat) ? 2 : 1;
            for (int c = 0; c < copies; ++c) {
                for (const char byte : frame) {
                    t += kByteUs;
                    wire += byte;
                    byteTimes << t;
                }
            }
        }
        m_wireFreeAt = t;
        cutIntoBursts(wire, byteTimes);
    }

    // The worker reads once the line was quiet for the settle time or 1024 bytes wait, and
    // sometimes earlier (scheduling), cutting anywhere, even inside a header.
    void cutIntoBursts(const QByteArray &wire, const QList<qint64> &times)
    {
        int from = 0;
        for (int i = 0; i < wire.size(); ++i) {
            const bool last = i + 1 == wire.size();
            const bool gap = !last && times.at(i + 1) - times.at(i) >= kSettleUs;
            const bool full = i + 1 - from >= kBurstLimit;
            const bool early = !last && chance(m_rng, m_faults.splitBurst / 64);
            if (!(last || gap || full || early))
                continue;
            // Bursts come in the order their bytes crossed the line.
            const qint64 at = qMax(times.at(i) + (full || early ? 500 : kSettleUs), m_lastBurstAt);
            m_lastBurstAt = at;
            if (!lineDead(times.at(i)))
                m_bursts.emplace(std::make_pair(at, m_sequence++), wire.mid(from, i + 1 - from));
            else
                trace(at, "lost in the hang-up", wire.mid(from, i + 1 - from));
            from = i + 1;
        }
    }

    Rng m_rng;
    Exchange &m_exchange;
    Instrument &m_instrument;
    FrameSplitter m_splitter;
    Faults m_faults;
    qint64 m_now = 0;
    qint64 m_wireFreeAt = 0;
    qint64 m_lastBurstAt = 0;
    qint64 m_lastActivity = 0;
    quint64 m_sequence = 0;
    std::map<std::pair<qint64, quint64>, QByteArray> m_bursts; // by delivery time, then order
    bool m_closed = false;
    bool m_repeatsAlone = false;
    std::function<bool(const FrameCodec::Frame &)> m_startsIt;
    int m_outcomes = 0;
    int m_requests = 0;
    QString m_violation;
};

// ---- the instruments ----

QList<int> numbersFrom(Rng &rng, int count)
{
    QList<int> numbers;
    int number = draw(rng, 1, 300);
    for (int i = 0; i < count; ++i) {
        numbers << number;
        number += chance(rng, 0.05) ? draw(rng, 2, 4) : 1; // a gap now and then
    }
    return numbers;
}

void fillRecords(Rng &rng, Instrument &instrument, int most)
{
    for (const int number : numbersFrom(rng, draw(rng, 0, most))) {
        Record record;
        record.number = number;
        for (int i = draw(rng, 1, 4); i > 0; --i)
            record.readings << draw(rng, 1000, 9999) / 10.0;
        instrument.records << record;
    }
}

void fillPictures(Rng &rng, Instrument &instrument)
{
    for (const int number : numbersFrom(rng, draw(rng, 0, 3))) {
        Picture picture;
        picture.number = number;
        picture.bmp = bmpOf(rng, draw(rng, 1, 12), draw(rng, 1, 6));
        instrument.pictures << picture;
    }
    instrument.chunk = draw(rng, 16, 128);
    instrument.longChunks = chance(rng, 0.3);
}

// A range around the instrument's numbers: inside, overlapping or beside them.
Protocol::NumberRange rangeAround(Rng &rng, const QList<int> &numbers)
{
    const int low = numbers.isEmpty() ? 1 : numbers.first();
    const int high = numbers.isEmpty() ? 10 : numbers.last();
    const int first = draw(rng, qMax(0, low - 3), high + 1);
    return { quint16(first), quint16(draw(rng, first, high + 3)) };
}

// ---- the checks of each kind ----

// Not complete: every item not handed on is named missing, unless the numbers were never
// learnt (the outcome says so) or it lies past the picture an all-pictures transfer stopped
// after; nothing handed on is named missing.
QString checkShortfall(const TransferOutcome_T &outcome, const QList<int> &wanted, const QList<int> &got,
    bool numbersMayBeUnknown)
{
    for (const int number : outcome.missing) {
        if (got.contains(number))
            return QStringLiteral("%1 arrived whole and is named missing").arg(number);
    }
    if (outcome.isComplete()) {
        QList<int> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        return sorted == wanted
            ? QString()
            : QStringLiteral("complete, but %1 of %2 items").arg(got.size()).arg(wanted.size());
    }
    if (numbersMayBeUnknown && outcome.expected == 0 && got.isEmpty())
        return QString();
    for (const int number : wanted) {
        if (got.contains(number) || outcome.missing.contains(number))
            continue;
        if ((outcome.moreMayFollow && number > outcome.stoppedAfter) || outcome.unnamedLost)
            continue;
        return QStringLiteral("%1 neither arrived nor is named missing").arg(number);
    }
    return QString();
}

QString checkRecords(
    const RecordExchange &exchange, const Instrument &instrument, Protocol::NumberRange asked)
{
    const TransferOutcome_T &outcome = exchange.outcome();
    QList<int> wanted;
    QMap<int, const Record *> byNumber;
    for (const Record &record : instrument.records) {
        byNumber.insert(record.number, &record);
        if (record.number >= asked.first && record.number <= asked.second)
            wanted << record.number;
    }
    QList<int> got;
    for (const Measurement_T &measurement : exchange.archive().measurements) {
        const int number = measurement.name.toInt();
        got << number;
        const Record *record = byNumber.value(number);
        if (!record || !wanted.contains(number))
            return QStringLiteral("record %1 is not one the instrument sent").arg(number);
        if (measurement.readings.size() != record->readings.size() || measurement.upperLimit != record->upper
            || measurement.lowerLimit != record->lower)
            return QStringLiteral("record %1 differs from the instrument's: %2 readings, %3 expected")
                .arg(number)
                .arg(measurement.readings.size())
                .arg(record->readings.size());
        for (int i = 0; i < record->readings.size(); ++i) {
            if (measurement.readings.at(i).text.trimmed() != QString::number(record->readings.at(i), 'f', 1))
                return QStringLiteral("reading %1 of record %2 differs").arg(i).arg(number);
        }
    }
    if (got.size() != outcome.received)
        return QStringLiteral("%1 records handed on, %2 counted").arg(got.size()).arg(outcome.received);
    // Numbers the instrument skips look like records lost on the line until asked for twice, so
    // they may be named; numbers outside what was asked for may not.
    for (const int number : outcome.missing) {
        if (number < asked.first || number > asked.second)
            return QStringLiteral("%1 named missing is outside what was asked for").arg(number);
    }
    return checkShortfall(outcome, wanted, got, true);
}

QString checkPictures(
    const PictureExchange &exchange, const Instrument &instrument, Protocol::NumberRange asked)
{
    QList<int> wanted;
    QMap<int, QByteArray> bytes;
    for (const Picture &picture : instrument.pictures) {
        if (picture.number >= asked.first && picture.number <= asked.second) {
            wanted << picture.number;
            bytes.insert(picture.number, picture.bmp);
        }
    }
    const QList<int> got = exchange.pictureNumbers();
    const QList<QByteArray> pictures = exchange.pictures();
    for (int i = 0; i < got.size(); ++i) {
        if (!bytes.contains(got.at(i)) || bytes.value(got.at(i)) != pictures.at(i))
            return QStringLiteral("picture %1 is not the instrument's").arg(got.at(i));
        if (got.indexOf(got.at(i)) != i)
            return QStringLiteral("picture %1 handed on twice").arg(got.at(i));
    }
    if (!exchange.outcome().refused.isEmpty())
        return QStringLiteral("a whole picture was refused");
    return checkShortfall(exchange.outcome(), wanted, got, false);
}

// Runs one seed of a kind; empty when every invariant held.
QString runRecords(quint64 seed)
{
    Rng setup(seed);
    Instrument instrument;
    fillRecords(setup, instrument, 8);
    RecordExchange exchange;
    exchange.setStallMs(kStallMs);
    QList<int> numbers;
    for (const Record &record : instrument.records)
        numbers << record.number;
    Protocol::NumberRange asked { 0, 0xFFFF };
    if (chance(setup, 0.3)) {
        asked = rangeAround(setup, numbers);
        exchange.setRequest(Protocol::recordRange(asked.first, asked.second));
    } else {
        exchange.setRequest(Protocol::allRecords());
    }
    Run run(setup(), exchange, instrument);
    run.staleBytes();
    run.play();
    if (!run.violation().isEmpty())
        return run.violation();
    return checkRecords(exchange, instrument, asked);
}

QString runPictures(quint64 seed)
{
    Rng setup(seed);
    Instrument instrument;
    fillPictures(setup, instrument);
    PictureExchange exchange;
    exchange.setStallMs(kStallMs);
    QList<int> numbers;
    for (const Picture &picture : instrument.pictures)
        numbers << picture.number;
    Protocol::NumberRange asked { 0, 0xFFFF };
    if (chance(setup, 0.3)) {
        asked = rangeAround(setup, numbers);
        exchange.setRequest(Protocol::pictureRange(asked.first, asked.second));
    } else {
        exchange.setRequest(Protocol::allPictures());
    }
    Run run(setup(), exchange, instrument);
    run.setRepeatsAlone();
    run.staleBytes();
    run.play();
    if (!run.violation().isEmpty())
        return run.violation();
    return checkPictures(exchange, instrument, asked);
}

// The screen the instrument sends on its own: complete only with its bytes, nothing to name missing.
QString runScreenshot(quint64 seed)
{
    Rng setup(seed);
    Instrument instrument;
    instrument.screen = bmpOf(setup, draw(setup, 1, 12), draw(setup, 1, 6));
    instrument.chunk = draw(setup, 16, 128);
    instrument.longChunks = chance(setup, 0.3);
    ScreenshotExchange exchange;
    exchange.setStallMs(kStallMs);
    Run run(setup(), exchange, instrument);
    run.staleBytes();
    run.playUnasked(&ScreenshotExchange::isStart);
    if (!run.violation().isEmpty())
        return run.violation();
    if (exchange.outcome().isComplete() && run.outcomes() == 1 && exchange.bytes() != instrument.screen)
        return QStringLiteral("complete, but not the instrument's screen");
    if (!exchange.outcome().isComplete() && !exchange.bytes().isEmpty())
        return QStringLiteral("given up, and still holds bytes");
    return QString();
}

Settings randomSettings(Rng &rng)
{
    Settings s;
    s.unit = draw(rng, 1, 7);
    s.kind = s.unit == 7 ? 2 : 1;
    s.material = draw(rng, 1, 9);
    s.device = draw(rng, 1, 6);
    s.direction = draw(rng, 1, 5);
    s.count = draw(rng, 1, 30);
    s.upperWire = draw(rng, 500, 999) * 10;
    s.lowerWire = draw(rng, 0, 499) * 10;
    return s;
}

QString checkSettingsRead(const SettingsExchange &exchange, const Settings &held)
{
    const TransferOutcome_T &outcome = exchange.outcome();
    if (!outcome.isComplete())
        return QString();
    const std::optional<DeviceSettings_T> &read = exchange.settings();
    if (!read)
        return QStringLiteral("complete without settings");
    if (read->material != held.material || read->impactDevice != held.device
        || read->impactDirection != held.direction || read->impactCount != held.count
        || read->unit != held.unit || read->scaleKind != held.kind || read->upperWire != held.upperWire
        || read->lowerWire != held.lowerWire)
        return QStringLiteral("the settings read are not the instrument's");
    return QString();
}

QString runSettingsRead(quint64 seed)
{
    Rng setup(seed);
    Instrument instrument;
    instrument.settings = randomSettings(setup);
    SettingsExchange exchange;
    exchange.setStallMs(kStallMs);
    exchange.setWritten(std::nullopt);
    Run run(setup(), exchange, instrument);
    run.staleBytes();
    run.play();
    if (!run.violation().isEmpty())
        return run.violation();
    return checkSettingsRead(exchange, instrument.settings);
}

// The panel written is random; the instrument refuses a setting now and then, and writes lost
// on the line are not taken either. After the read-back the fields named not taken must be
// exactly those the instrument holds otherwise.
QString runSettingsWrite(quint64 seed)
{
    Rng setup(seed);
    Instrument instrument;
    instrument.settings = randomSettings(setup);
    if (chance(setup, 0.2))
        instrument.refusedCodes << draw(setup, 1, 8);
    const Settings target = randomSettings(setup);
    SettingsPanel_T panel;
    panel.scaleKind = target.kind;
    panel.materialIndex = target.material - 1;
    panel.directionIndex = chance(setup, 0.2) ? -1 : target.direction - 1;
    panel.impactCount = target.count;
    panel.unitIndex = target.unit - 1;
    // Hardness limits go as tenths: whole numbers of tenths here, so no rounding is involved.
    panel.upperLimit = target.kind == 1 ? target.upperWire / 10.0 : target.upperWire;
    panel.lowerLimit = target.kind == 1 ? target.lowerWire / 10.0 : target.lowerWire;
    SettingsExchange exchange;
    exchange.setStallMs(kStallMs);
    exchange.setWritten(panel);
    Run run(setup(), exchange, instrument);
    run.staleBytes();
    run.play();
    if (!run.violation().isEmpty())
        return run.violation();
    const QString read = checkSettingsRead(exchange, instrument.settings);
    if (!read.isEmpty() || !exchange.outcome().isComplete())
        return read;
    const Settings &held = instrument.settings;
    QList<SettingField> expected;
    const auto expect = [&expected](bool holds, SettingField field) {
        if (!holds)
            expected << field;
    };
    expect(held.kind == target.kind, SettingField::ScaleKind);
    expect(held.material == target.material, SettingField::Material);
    expect(panel.directionIndex < 0 || held.direction == target.direction, SettingField::ImpactDirection);
    expect(held.count == target.count, SettingField::ImpactCount);
    expect(held.unit == target.unit, SettingField::Unit);
    expect(held.upperWire == target.upperWire, SettingField::UpperLimit);
    expect(held.lowerWire == target.lowerWire, SettingField::LowerLimit);
    if (exchange.notTaken() != expected)
        return QStringLiteral("%1 settings named not taken, %2 not taken")
            .arg(exchange.notTaken().size())
            .arg(expected.size());
    return QString();
}

QString runStoredNumbers(quint64 seed)
{
    Rng setup(seed);
    Instrument instrument;
    const bool pictures = chance(setup, 0.5);
    if (pictures)
        fillPictures(setup, instrument);
    else
        fillRecords(setup, instrument, 5);
    StoredNumbersExchange exchange(pictures ? TransferKind::PictureNumbers : TransferKind::RecordNumbers);
    exchange.setStallMs(kStallMs);
    Run run(setup(), exchange, instrument);
    run.staleBytes();
    run.play();
    if (!run.violation().isEmpty())
        return run.violation();
    const TransferOutcome_T &outcome = exchange.outcome();
    if (!outcome.isComplete())
        return QString();
    int first = pictures ? -1 : 0;
    int last = pictures ? -1 : 0;
    if (pictures && !instrument.pictures.isEmpty()) {
        first = instrument.pictures.first().number;
        last = instrument.pictures.last().number;
    } else if (!pictures && !instrument.records.isEmpty()) {
        first = instrument.records.first().number;
        last = instrument.records.last().number;
    }
    if (outcome.firstStored != first || outcome.lastStored != last)
        return QStringLiteral("reported %1..%2, the instrument holds %3..%4")
            .arg(outcome.firstStored)
            .arg(outcome.lastStored)
            .arg(first)
            .arg(last);
    return QString();
}

int schedules()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("HTZ_SIM_SCHEDULES", &ok);
    return ok && count > 0 ? count : 100000;
}

// Runs the seeds of one kind on two threads; the first failing seed (lowest) and its violation.
void runKind(const char *kind, const std::function<QString(quint64)> &one)
{
    bool replay = false;
    const quint64 only = qEnvironmentVariable("HTZ_SIM_SEED").toULongLong(&replay);
    if (replay) {
        const QString violation = one(only);
        if (!violation.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("%1 seed %2: %3").arg(QLatin1String(kind)).arg(only).arg(violation)));
        return;
    }
    const int count = schedules();
    std::atomic<quint64> firstFailure { ~quint64(0) };
    std::vector<QString> violations(2);
    const auto work = [&](int part) {
        for (quint64 seed = quint64(part); seed < quint64(count); seed += 2) {
            if (seed > firstFailure.load())
                return;
            const QString violation = one(seed);
            if (violation.isEmpty())
                continue;
            quint64 seen = firstFailure.load();
            while (seed < seen && !firstFailure.compare_exchange_weak(seen, seed)) { }
            violations[size_t(part)]
                = QStringLiteral("%1 seed %2: %3 (replay: HTZ_SIM_SEED=%2 tst_exchange_sim %1)")
                      .arg(QLatin1String(kind))
                      .arg(seed)
                      .arg(violation);
            return;
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    const quint64 failed = firstFailure.load();
    if (failed != ~quint64(0))
        QFAIL(qPrintable(violations[failed % 2]));
}

} // namespace

class TestExchangeSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void records() { runKind("records", runRecords); }
    void pictures() { runKind("pictures", runPictures); }
    void settingsRead() { runKind("settingsRead", runSettingsRead); }
    void settingsWrite() { runKind("settingsWrite", runSettingsWrite); }
    void storedNumbers() { runKind("storedNumbers", runStoredNumbers); }
    void screenshot() { runKind("screenshot", runScreenshot); }
    // Seeds that once broke an invariant in a longer search, replayed in every run.
    void seedsFoundBefore_data();
    void seedsFoundBefore();
};

void TestExchangeSim::seedsFoundBefore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quint64>("seed");
    // The cut end of one picture, a cut search header and the next picture's only chunk came as
    // one damaged slice no longer than the chunk it cut: the picture between was never named.
    QTest::newRow("picture boundary inside one damaged slice") << "pictures" << quint64(649937);
    // A chunk lost whole and the end header damaged: the header was taken for the last chunk, the
    // count came right and the next chunk's bytes were kept in the lost one's place.
    QTest::newRow("damaged header taken for the chunk due") << "pictures" << quint64(1286209);
    // Requests back to back: the end frame of an empty answer sent twice, the next request lost,
    // and that run's records were taken as not stored.
    QTest::newRow("repeated end frame behind another request") << "records" << quint64(62245);
    // An end frame sent twice put every later empty answer one request behind: the late answer of
    // a run showed it, but the bare end frames after it still proved a stored record not stored.
    QTest::newRow("bare end frames after a late answer") << "records" << quint64(624312);
    // The same shift, shown only by values frames whose headers were lost while asking again.
    QTest::newRow("bare end frames after damage while asking again") << "records" << quint64(1274494);
    // A chunk of the screen damaged and another sent twice: the size came right with wrong bytes.
    QTest::newRow("screenshot chunk damaged, another repeated") << "screenshot" << quint64(134);
}

void TestExchangeSim::seedsFoundBefore()
{
    QFETCH(QString, kind);
    QFETCH(quint64, seed);
    const std::map<QString, std::function<QString(quint64)>> kinds { { "records", runRecords },
        { "pictures", runPictures }, { "settingsRead", runSettingsRead },
        { "settingsWrite", runSettingsWrite }, { "storedNumbers", runStoredNumbers },
        { "screenshot", runScreenshot } };
    const QString violation = kinds.at(kind)(seed);
    QVERIFY2(
        violation.isEmpty(), qPrintable(QStringLiteral("%1 seed %2: %3").arg(kind).arg(seed).arg(violation)));
}

void TestExchangeSim::initTestCase()
{
    // The exchanges explain themselves in the debug log; a million lines would drown the result.
    if (!qEnvironmentVariableIsSet("HTZ_SIM_TRACE"))
        QLoggingCategory::setFilterRules(QStringLiteral("htz.*.debug=false"));
}

// Records carry a picture (QPixmap), which needs the GUI application.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestExchangeSim test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_exchange_sim.moc"
