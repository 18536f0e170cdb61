#include "picturereceiver.h"

#include "linklogging.h"
#include "protocol.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

using Protocol::byteAt;
using Protocol::kPictureChunk;
using Protocol::kPictureHeader;
using Protocol::longAt;
using Protocol::wordAt;

constexpr int kBlankMessageSize = 5;
constexpr int kScreenshotNameSize = 20;
constexpr int kColourTableAt = 14 + 40;
constexpr int kColourEntries = 256;
constexpr int kSmallestScreenshot = 4151;
// Reserved at once for an announced picture; the rest grows with the bytes that come.
constexpr qint64 kReserveAtOnce = 1024 * 1024;

PictureEvents_T ignoredFrame()
{
    PictureEvents_T events;
    events.ignored = true;
    return events;
}

PictureEvents_T message(const QString &text)
{
    PictureEvents_T events;
    events.hasMessage = true;
    events.message = text;
    return events;
}

bool fitsAnnouncement(qint64 size)
{
    return size > 0 && size <= kLargestAnnouncedPicture;
}

} // namespace

int progressPercent(qint64 received, qint64 announced)
{
    if (announced <= 0)
        return 0;
    const qint64 percent = received * 100 / announced;
    return static_cast<int>(qMin<qint64>(percent, std::numeric_limits<int>::max()));
}

void PictureDownload::clear()
{
    *this = PictureDownload();
}

void PictureDownload::start(const QByteArray &request)
{
    clear();
    m_running = true;
    m_initialRequest = request;
    if (const auto range = Protocol::rangeOf(request))
        m_asked = *range;
}

PictureEvents_T PictureDownload::accept(const QByteArray &data)
{
    if (!m_running)
        return ignoredFrame();
    return byteAt(data, 0) == kPictureHeader ? header(data) : chunk(data);
}

// A picture being received loses the chunk that frame was (its place stays a hole). Before
// the picture's first chunk ever came its chunk size is unknown: that attempt is given up.
// Damage that cannot have been one chunk of the picture being received may have been any
// picture of the first request, headers and all, which nothing names then. So may the
// picture's last chunk: a frame cut short there and the next picture's headers, their own
// header bytes damaged, make one slice no longer than that chunk.
void PictureDownload::noteDamage(const FrameCodec::Damage &damage)
{
    if (!m_running)
        return;
    m_damaged = true;
    m_damagedSinceSearch = m_searching.has_value();
    // While chunks are dropped, the lost frame may have been the next picture's header: the
    // chunks after it cannot be told apart.
    if (m_current == kDiscard)
        m_discardRoom = 0;
    if (m_current < 0) {
        m_unresolvedDamage = true;
        return;
    }
    Slot &picture = m_slots[m_current];
    const PictureBytes &received = picture.receiving;
    // After the picture's last chunk: the next picture's header, unless a chunk came twice in a
    // row (one sent twice leaves room for the real last chunk to be this damaged frame).
    if (received.holes.isEmpty() && received.bytes.size() == picture.announced && !m_chunkRepeated) {
        m_unresolvedDamage = true;
        return;
    }
    // A lost chunk when the bytes already came to the announced size: more frames came than
    // the picture has (one sent twice), so the holes are not where they seem.
    if (picture.chunkSize == 0 || received.bytes.size() >= picture.announced
        || !isOneChunk(picture, damage)) {
        dropCurrentAttempt(State::Failed);
        m_discardRoom = 0;
        m_unresolvedDamage = true;
        return;
    }
    const bool lastChunk = picture.announced - received.bytes.size() <= picture.chunkSize;
    picture.receiving.skip(picture.chunkSize, picture.announced);
    m_holeInCurrent = true;
    m_unresolvedDamage = m_unresolvedDamage || lastChunk;
}

// Only one frame (a single header pair) of exactly the size of the chunk due can have been that
// chunk: a frame damaged on the line keeps its size, and a chunk lost whole without a trace
// while a header of the same answer is damaged must not have the header taken for the chunk.
// A chunk as long as a picture header cannot be told from one.
bool PictureDownload::isOneChunk(const Slot &picture, const FrameCodec::Damage &damage) const
{
    const qint64 due = qMin<qint64>(picture.chunkSize, picture.announced - picture.receiving.bytes.size());
    const int chunkFrame = damage.frameSizeAround(1 + int(due));
    return damage.frameStarts == 1 && damage.bytes == chunkFrame
        && chunkFrame != damage.frameSizeAround(Protocol::kStoredPictureHeaderSize);
}

void PictureDownload::dropCurrentAttempt(State state)
{
    Slot &picture = m_slots[m_current];
    picture.state = state;
    discardUpTo(picture.announced - picture.receiving.bytes.size());
    picture.receiving = PictureBytes();
}

// The chunks that follow are dropped quietly, as long as they fit the picture they belong to.
void PictureDownload::discardUpTo(qint64 room)
{
    m_current = kDiscard;
    m_discardRoom = room;
}

PictureEvents_T PictureDownload::header(const QByteArray &data)
{
    const quint8 state = byteAt(data, 1);
    const int number = wordAt(data, 2);
    const quint32 size = longAt(data, 4);
    qCDebug(lcLink) << "m_pic_file_name" << number << "m_pic_len" << size;
    using namespace Protocol;
    if (state != Searching && state != Follows && state != PicturesEnd && state != NoPictures)
        return ignoredFrame();
    closeCurrent(Closed::ByHeader);
    if (m_askingInitial && !m_attemptBegun)
        answerBegins(state, number);
    m_attemptBegun = true;
    if (m_askingInitial && (state == PicturesEnd || state == NoPictures))
        m_initialEnded = m_attemptEnded = true;
    // A picture searched for whose header never came, with something damaged since: lost.
    if (m_searching && m_damagedSinceSearch && !(state == Follows && number == *m_searching)
        && !isWhole(*m_searching))
        m_lost.insert(*m_searching);
    m_damagedSinceSearch = false;
    switch (state) {
    case Searching:
        m_searching = number;
        return message(tr("正在检索编号") + QString::number(number) + tr(" 的图片"));
    case Follows:
        return follows(number, size);
    case PicturesEnd:
        qCDebug(lcLink) << "结束" << number;
        return endOfRequest(false);
    default:
        // No pictures on the instrument (or none in the range asked for).
        if (m_askingInitial && m_slots.isEmpty())
            return finish(TransferResult::Complete);
        return endOfRequest(false);
    }
}

// Asked again after a stall, the rest of the earlier answer may still come (the instrument
// paused past the stall time), and it ends like a whole answer. A whole answer begins with the
// search for the first picture asked for; the rest of an earlier one with a later search, a
// picture or the end. The first picture's number is learnt from an answer that began with
// nothing lost before it and was not asked for after a stall. Until it is known, an answer
// after a stall may be such a rest, and the pictures are asked for once more.
void PictureDownload::answerBegins(quint8 state, int number)
{
    using namespace Protocol;
    const bool names
        = (state == Searching || state == Follows) && number >= m_asked.first && number <= m_asked.second;
    if (m_afterStall) {
        const bool whole
            = state == NoPictures || (state == Searching && m_firstNumber && number <= *m_firstNumber);
        if (!whole)
            m_unplacedChunks = true;
    } else if (names && !m_damaged) {
        m_firstNumber = number;
    }
}

// The slot a picture header opens: a new one for the first request, a failed one of that
// number when it is asked for again; -1 for a picture nobody is waiting for.
int PictureDownload::slotFor(int number)
{
    for (int i = 0; i < m_slots.size(); ++i) {
        if (m_slots.at(i).number == number && m_slots.at(i).state == State::Failed) {
            m_lost.remove(number);
            return i;
        }
    }
    // The first request takes every picture, two of one number too; asked again, only the
    // pictures still missing count.
    const bool alreadyWhole = std::any_of(m_slots.cbegin(), m_slots.cend(),
        [number](const Slot &slot) { return slot.number == number && slot.state != State::Failed; });
    const bool wanted
        = m_askingInitial ? m_round == 0 || !alreadyWhole : m_lost.contains(number) && !alreadyWhole;
    if (wanted) {
        Slot slot;
        slot.number = number;
        slot.state = State::Failed;
        m_slots.append(slot);
        m_lost.remove(number);
        return m_slots.size() - 1;
    }
    return -1;
}

PictureEvents_T PictureDownload::follows(int number, qint64 size)
{
    m_searching.reset();
    m_attemptLast = number;
    // An answer to another request: its chunks are dropped.
    if (number < m_asked.first || number > m_asked.second) {
        m_damaged = true;
        discardUpTo(size);
        return ignoredFrame();
    }
    const int slot = slotFor(number);
    if (slot < 0) {
        discardUpTo(size);
        return ignoredFrame();
    }
    Slot &picture = m_slots[slot];
    // Another size than before: what earlier attempts gave belongs to another picture.
    if (picture.announced != size) {
        picture.kept = PictureBytes();
        picture.chunkSize = 0;
    }
    picture.announced = size;
    picture.receiving = PictureBytes();
    m_current = slot;
    if (!fitsAnnouncement(size)) {
        qCDebug(lcLink) << "picture" << number << "announces" << size << "bytes: refused";
        dropCurrentAttempt(State::Refused);
        return ignoredFrame();
    }
    picture.state = State::Receiving;
    m_chunkRepeated = false;
    picture.receiving.bytes.reserve(int(qMin(size, kReserveAtOnce)));
    PictureEvents_T events
        = message(m_round == 0 ? tr("正在读取编号%1 的图片（第 %2 张）").arg(number).arg(slot + 1)
                               : tr("正在重新读取编号%1 的图片").arg(number));
    events.percent = 1;
    events.progress = true;
    return events;
}

PictureEvents_T PictureDownload::chunk(const QByteArray &data)
{
    // More than the dropped picture can hold: the next picture's chunks, its headers lost.
    if (m_current == kDiscard) {
        m_discardRoom -= data.size() - 1;
        if (m_discardRoom < 0) {
            m_unplacedChunks = true;
            m_damaged = true;
        }
        return {};
    }
    if (m_current < 0) {
        // Its picture header was lost: the number searched for last, if any, names it (a picture
        // that came whole in an earlier round is not wanted again). After a damaged frame they
        // may as well be a later picture's, whose headers were both lost.
        if (m_searching && !isWhole(*m_searching))
            m_lost.insert(*m_searching);
        if (!m_searching || m_damagedSinceSearch)
            m_unplacedChunks = true;
        m_damaged = true;
        return ignoredFrame();
    }
    Slot &picture = m_slots[m_current];
    PictureBytes &received = picture.receiving;
    const int size = data.size() - 1;
    // The bytes past the announced size may be the next picture's, whose headers were lost:
    // which number they belong to cannot be told.
    if (received.bytes.size() + size > picture.announced) {
        qCDebug(lcLink) << "picture" << picture.number << "runs past its" << picture.announced << "bytes";
        dropCurrentAttempt(State::Failed);
        m_unplacedChunks = true;
        m_damaged = true;
        return {};
    }
    // A BMP file begins with "BM": an attempt whose first chunk does not lost its first chunk
    // without a trace, and the size of its chunks (the holes a damaged one leaves) is unknown.
    if (received.bytes.isEmpty() && !data.mid(1).startsWith("BM")) {
        qCDebug(lcLink) << "picture" << picture.number << "lost its first chunk";
        dropCurrentAttempt(State::Failed);
        m_discardRoom = 0;
        m_damaged = true;
        return {};
    }
    if (picture.chunkSize == 0)
        picture.chunkSize = size;
    m_chunkRepeated = m_chunkRepeated
        || (received.bytes.size() >= size && received.holes.isEmpty()
            && std::memcmp(received.bytes.constData() + received.bytes.size() - size, data.constData() + 1,
                   size_t(size))
                == 0);
    received.bytes.append(data.constData() + 1, size);
    PictureEvents_T events;
    events.percent = progressPercent(received.bytes.size(), picture.announced);
    events.progress = true;
    return events;
}

// An attempt that came to the announced size (holes included) joins what earlier attempts
// gave; the picture is whole once no hole is left, and a picture only once its BMP header
// fits its bytes.
void PictureDownload::closeCurrent(Closed closed)
{
    if (m_current < 0) {
        m_current = -1;
        return;
    }
    Slot &picture = m_slots[m_current];
    m_current = -1;
    // Holes of an attempt that came to the announced size were its own chunks.
    if (picture.receiving.bytes.size() != picture.announced && m_holeInCurrent)
        m_unresolvedDamage = true;
    m_holeInCurrent = false;
    // Cut off by silence or a closed port after a chunk came twice: the size may match only
    // because the real last chunk never came.
    if (closed == Closed::CutOff && m_chunkRepeated)
        picture.receiving.bytes.clear();
    if (picture.receiving.bytes.size() != picture.announced) {
        qCDebug(lcLink) << "picture" << picture.number << "short:" << picture.receiving.bytes.size() << "of"
                 << picture.announced << "bytes";
        picture.state = State::Failed;
        picture.receiving = PictureBytes();
        return;
    }
    mergeAttempt(&picture.kept, picture.receiving);
    picture.receiving = PictureBytes();
    if (!picture.kept.holes.isEmpty()) {
        picture.state = State::Failed;
        return;
    }
    picture.state = checkBmp(picture.kept.bytes).isOk() ? State::Whole : State::Refused;
    if (picture.state == State::Refused)
        picture.kept = PictureBytes();
}

bool PictureDownload::isWhole(int number) const
{
    return std::any_of(m_slots.cbegin(), m_slots.cend(),
        [number](const Slot &slot) { return slot.number == number && slot.state == State::Whole; });
}

// A picture that came whole in any round is received, whatever later attempts of its number gave.
QList<int> PictureDownload::neededNumbers() const
{
    QList<int> needed;
    for (const int number : m_lost) {
        if (!isWhole(number))
            needed.append(number);
    }
    for (const Slot &slot : m_slots) {
        if (slot.state == State::Failed && !needed.contains(slot.number) && !isWhole(slot.number))
            needed.append(slot.number);
    }
    std::sort(needed.begin(), needed.end());
    return needed;
}

PictureEvents_T PictureDownload::stalled(bool heard)
{
    if (!m_running)
        return {};
    closeCurrent(Closed::CutOff);
    if (heard)
        return endOfRequest(true);
    return finish(TransferResult::Interrupted, InterruptCause::Stalled);
}

PictureEvents_T PictureDownload::interrupt(InterruptCause cause)
{
    if (!m_running)
        return {};
    closeCurrent(Closed::CutOff);
    return finish(TransferResult::Interrupted, cause);
}

PictureEvents_T PictureDownload::endOfRequest(bool implied)
{
    m_unplacedChunks = m_unplacedChunks || (m_askingInitial && m_unresolvedDamage);
    // Without its end header nobody knows what else the request would have brought: the
    // picture searched for last, and for the first request any picture after it.
    m_afterStall = implied;
    if (implied) {
        noteDamage({});
        if (m_searching && !isWhole(*m_searching))
            m_lost.insert(*m_searching);
        m_unplacedChunks = m_unplacedChunks || m_askingInitial;
    }
    if (!m_runsToAsk.isEmpty())
        return nextRequest();
    const QList<int> needed = neededNumbers();
    if (needed.isEmpty() && !m_unplacedChunks)
        return finish(TransferResult::Complete);
    if (m_round == kRefetchRounds)
        return implied ? finish(TransferResult::Interrupted, InterruptCause::Stalled)
                       : finish(TransferResult::Incomplete);
    ++m_round;
    // Chunks nobody can name, or the first request cut short: the first request once more,
    // keeping what is whole.
    if (m_unplacedChunks) {
        m_unplacedChunks = false;
        m_unplacedSeen = true;
        return nextRequest();
    }
    for (const int number : needed) {
        if (!m_runsToAsk.isEmpty() && m_runsToAsk.last().second + 1 == number)
            m_runsToAsk.last().second = quint16(number);
        else
            m_runsToAsk.append({ quint16(number), quint16(number) });
    }
    return nextRequest();
}

PictureEvents_T PictureDownload::nextRequest()
{
    PictureEvents_T events;
    m_askingInitial = m_runsToAsk.isEmpty();
    if (m_askingInitial) {
        events.request = m_initialRequest;
        m_asked = Protocol::rangeOf(m_initialRequest).value_or(Run { 0, 0xFFFF });
    } else {
        const Run run = m_runsToAsk.takeFirst();
        m_asked = run;
        events.request = Protocol::pictureRange(run.first, run.second);
    }
    m_damaged = false;
    m_current = -1;
    m_searching.reset();
    m_attemptEnded = false;
    m_attemptBegun = false;
    m_attemptLast = -1;
    m_unresolvedDamage = false;
    m_holeInCurrent = false;
    return events;
}

PictureEvents_T PictureDownload::finish(TransferResult result, InterruptCause cause)
{
    m_running = false;
    m_current = -1;
    m_runsToAsk.clear();
    m_outcome = TransferOutcome_T();
    m_outcome.kind = TransferKind::Pictures;
    m_outcome.result = result;
    m_outcome.cause = cause;
    m_outcome.missing = neededNumbers();
    // Announced as searched for, its picture never came.
    if (result == TransferResult::Interrupted && m_searching && !isWhole(*m_searching)
        && !m_outcome.missing.contains(*m_searching)) {
        m_outcome.missing.append(*m_searching);
        std::sort(m_outcome.missing.begin(), m_outcome.missing.end());
    }
    for (const Slot &slot : m_slots) {
        if (slot.state == State::Whole)
            ++m_outcome.received;
        else if (slot.state == State::Refused)
            m_outcome.refused.append(slot.number);
    }
    m_outcome.expected = m_outcome.received + m_outcome.missing.size() + m_outcome.refused.size();
    m_outcome.unnamedLost = result != TransferResult::Complete
        && (m_unplacedChunks || m_unplacedSeen || (m_askingInitial && m_unresolvedDamage));
    // The end of the pictures asked for never came: more may follow the last one.
    if (result == TransferResult::Interrupted && m_askingInitial && !m_attemptEnded) {
        m_outcome.moreMayFollow = true;
        m_outcome.stoppedAfter = m_attemptLast;
    } else if (result == TransferResult::Interrupted && !m_initialEnded) {
        m_outcome.moreMayFollow = true;
        for (const Slot &slot : m_slots)
            m_outcome.stoppedAfter = qMax(m_outcome.stoppedAfter, slot.number);
    }
    PictureEvents_T events = message(QString(kBlankMessageSize, QLatin1Char(' ')));
    events.finished = true;
    if (result == TransferResult::Complete)
        events.percent = 100;
    return events;
}

QList<int> PictureDownload::pictureNumbers() const
{
    QList<int> numbers;
    for (const Slot &slot : m_slots) {
        if (slot.state == State::Whole)
            numbers.append(slot.number);
    }
    return numbers;
}

QList<QByteArray> PictureDownload::pictures() const
{
    QList<QByteArray> pictures;
    for (const Slot &slot : m_slots) {
        if (slot.state == State::Whole)
            pictures.append(slot.kept.bytes);
    }
    return pictures;
}

ScreenshotReceiver::Events ScreenshotReceiver::accept(const QByteArray &data)
{
    Events events;
    if (byteAt(data, 0) == kPictureHeader)
        return header(data);
    if (byteAt(data, 0) != kPictureChunk || !m_receiving)
        return events;
    const int size = data.size() - 1;
    if (m_bytes.size() + size > m_announced) {
        m_receiving = false;
        m_bytes.clear();
        events.problem = Problem::Long;
        return events;
    }
    m_bytes.append(data.constData() + 1, size);
    events.percent = progressPercent(m_bytes.size(), m_announced);
    qCDebug(lcLink) << m_bytes.size();
    return events;
}

void ScreenshotReceiver::clear()
{
    m_receiving = false;
    m_bytes.clear();
}

ScreenshotReceiver::Events ScreenshotReceiver::header(const QByteArray &data)
{
    const QByteArray nameField = data.mid(2, kScreenshotNameSize);
    const int nameEnd = nameField.indexOf('\0');
    const QString name = QString::fromUtf8(nameEnd < 0 ? nameField : nameField.left(nameEnd));
    const qint64 size = longAt(data, 2 + kScreenshotNameSize);
    qCDebug(lcLink) << data.size() << "m_pic_file_name" << name << "m_pic_len" << size;

    Events events;
    const quint8 state = byteAt(data, 1);
    if (state == Protocol::ScreenshotStart) {
        m_name = name;
        m_bytes.clear();
        m_receiving = fitsAnnouncement(size);
        if (!m_receiving) {
            events.problem = Problem::TooLarge;
            return events;
        }
        m_announced = size;
        m_bytes.reserve(int(qMin(size, kReserveAtOnce)));
        events.percent = 1;
    } else if (state == Protocol::ScreenshotEnd && m_receiving) {
        return end();
    }
    return events;
}

ScreenshotReceiver::Events ScreenshotReceiver::end()
{
    Events events;
    m_receiving = false;
    if (m_bytes.size() != m_announced) {
        m_bytes.clear();
        events.problem = Problem::Short;
        return events;
    }
    const BmpCheck_T check = checkBmp(m_bytes);
    if (!check.isOk()) {
        m_bytes.clear();
        events.problem = check.problem == BmpProblem::TooLarge ? Problem::TooLarge : Problem::NotPicture;
        return events;
    }
    events.finished = true;
    events.percent = 100;
    return events;
}

QByteArray repairScreenshotColours(QByteArray bmp)
{
    if (bmp.size() < kSmallestScreenshot) {
        qCDebug(lcLink) << "pic 文件结构异常";
        return bmp;
    }
    char *entry = bmp.data() + kColourTableAt;
    for (int i = 0; i < kColourEntries; ++i, entry += 4) {
        const char x = entry[0];
        entry[0] = entry[1];
        entry[1] = entry[2];
        entry[2] = x;
    }
    return bmp;
}
