#include "recorddownload.h"

#include "protocol.h"

#include <algorithm>

namespace {

template <typename Run> QList<Run> runsOf(const QList<int> &numbers)
{
    QList<Run> runs;
    for (const int number : numbers) {
        if (!runs.isEmpty() && runs.last().second + 1 == number)
            runs.last().second = static_cast<quint16>(number);
        else
            runs.append({ static_cast<quint16>(number), static_cast<quint16>(number) });
    }
    return runs;
}

} // namespace

void RecordDownload::clear()
{
    *this = RecordDownload();
}

void RecordDownload::start(const QByteArray &request)
{
    clear();
    m_running = true;
    m_askingInitial = true;
    m_initialRequest = request;
    if (const auto range = Protocol::rangeOf(request))
        m_asked = *range;
}

// The numbers a header carries must agree with each other, with what was asked for and,
// once known, with the range the instrument announced for this download.
bool RecordDownload::isPlausible(const RecordHeader_T &header) const
{
    const quint16 number = header.recordNumber;
    if (header.startNumber > header.endNumber || number < header.startNumber || number > header.endNumber)
        return false;
    if (number < m_asked.first || number > m_asked.second)
        return false;
    if (m_rangeKnown && m_askingInitial
        && (qMax(header.startNumber, m_asked.first) != m_range.first
            || qMin(header.endNumber, m_asked.second) != m_range.second))
        return false;
    return !m_rangeKnown || (number >= m_range.first && number <= m_range.second);
}

bool RecordDownload::acceptHeader(const RecordHeader_T &header)
{
    if (!m_running)
        return false;
    const bool plausible
        = isPlausible(header) || (advanceToRunOf(header.recordNumber) && isPlausible(header));
    if (!plausible) {
        // Perhaps the late answer to an earlier request: then the empty answers seen so far may
        // have been the ends of other requests too, and prove no gap in the numbers, nor may the
        // bare end frames still to come.
        noteDamage();
        m_answeredEmpty.clear();
        m_notStored.clear();
        m_endOwed = true;
        return false;
    }
    if (!m_rangeKnown) {
        m_range = { qMax(header.startNumber, m_asked.first), qMin(header.endNumber, m_asked.second) };
        m_rangeKnown = true;
        countPresentInAsked();
    }
    // The header before it never got its values frame.
    if (m_header)
        m_damaged = true;
    m_header = header;
    ++m_headersInRequest;
    return true;
}

// A header of a run asked for later in this round: the end frames of the answers before it
// were lost.
bool RecordDownload::advanceToRunOf(quint16 number)
{
    const auto later = std::find_if(m_runsToAsk.cbegin(), m_runsToAsk.cend(),
        [number](const InFlight &asked) { return number >= asked.run.first && number <= asked.run.second; });
    if (later == m_runsToAsk.cend())
        return false;
    m_endOwed = true;
    for (int skipped = int(later - m_runsToAsk.cbegin()); skipped >= 0; --skipped)
        nextRun();
    return true;
}

RecordDownload::Values RecordDownload::acceptValues(const QByteArray &data)
{
    if (!m_running)
        return Values::Ignored;
    if (!m_header) {
        noteDamage();
        return Values::Orphan;
    }
    const RecordHeader_T header = *m_header;
    m_header.reset();
    m_lastNumber = header.recordNumber;
    if (m_records.contains(header.recordNumber)) {
        m_repeated.insert(header.recordNumber);
        return Values::Repeated;
    }
    m_records.insert(header.recordNumber, recordFrom(header, data));
    const Run asked = askedWithinRange();
    if (header.recordNumber >= asked.first && header.recordNumber <= asked.second)
        ++m_presentInAsked;
    return Values::NewRecord;
}

RecordDownload::Run RecordDownload::askedWithinRange() const
{
    return { qMax(m_asked.first, m_range.first), qMin(m_asked.second, m_range.second) };
}

// Once per request (or once the range becomes known), so that each record only counts up.
void RecordDownload::countPresentInAsked()
{
    m_presentInAsked = 0;
    if (!m_rangeKnown)
        return;
    const Run asked = askedWithinRange();
    for (auto record = m_records.lowerBound(asked.first);
         record != m_records.end() && record.key() <= asked.second; ++record)
        ++m_presentInAsked;
}

bool RecordDownload::requestAnsweredInFull() const
{
    const Run asked = askedWithinRange();
    return m_running && m_rangeKnown && m_presentInAsked >= asked.second - asked.first + 1;
}

// The damaged frame may have been the values frame of the header waiting: the next values
// frame would then belong to a later record whose header was lost too. While missing records
// are asked for again, it may also have been the header that would have shown an answer to
// come one request late (an end frame sent twice shifts every later empty answer): from then
// on a bare end frame proves no gap in the numbers.
void RecordDownload::noteDamage()
{
    if (!m_running)
        return;
    m_damaged = true;
    m_endOwed = m_endOwed || !m_askingInitial;
    m_header.reset();
}

RecordDownload::Step RecordDownload::acceptEnd()
{
    if (!m_running)
        return {};
    return endOfRequest(false);
}

RecordDownload::Step RecordDownload::endWithoutEndFrame()
{
    if (!m_running)
        return {};
    m_endOwed = true;
    return endOfRequest(false);
}

RecordDownload::Step RecordDownload::stalled(bool heard)
{
    if (!m_running)
        return {};
    if (heard) {
        m_endOwed = true;
        return endOfRequest(true);
    }
    // Silence: the end frame may have been the last thing lost.
    if (m_rangeKnown && m_runsToAsk.isEmpty() && m_runsUnsent.isEmpty() && missingNumbers().isEmpty())
        return finish(TransferResult::Complete);
    return finish(TransferResult::Interrupted, InterruptCause::Stalled);
}

void RecordDownload::interrupt(InterruptCause cause)
{
    if (!m_running)
        return;
    // Only the end frame was still due.
    if (m_rangeKnown && m_runsToAsk.isEmpty() && m_runsUnsent.isEmpty() && missingNumbers().isEmpty())
        finish(TransferResult::Complete);
    else
        finish(TransferResult::Interrupted, cause);
}

// The request in flight has ended: by its end frame, or `implied` by a stall while frames
// still came (the end frame itself may have been lost).
RecordDownload::Step RecordDownload::endOfRequest(bool implied)
{
    if (m_header || implied)
        noteDamage();
    // A run asked for again that comes back empty and undamaged twice is not stored: the
    // instrument's numbers have a gap there. Once is not enough: an end frame sent twice
    // looks just like the empty answer to the request that went out after the first. Nor is
    // an empty answer to a request that followed another on the line: the earlier answer's end
    // frame sent twice looks the same. Such a run is asked for alone in the next round.
    if (!m_askingInitial && m_headersInRequest == 0 && !m_damaged && !m_endOwed) {
        if (!m_askedAlone)
            m_askAlone.append(m_asked);
        else if (m_answeredEmpty.contains(m_asked))
            m_notStored.append(m_asked);
        else
            m_answeredEmpty.append(m_asked);
    }
    // The rest of the round was asked for with this request: after a stall its answers are not
    // coming either, and the next round asks again for what is missing.
    if (implied) {
        m_runsToAsk.clear();
        m_runsUnsent.clear();
    }
    if (!m_runsToAsk.isEmpty() || !m_runsUnsent.isEmpty()) {
        const Step step = askMore();
        nextRun();
        return step;
    }

    const TransferResult unfinished = implied ? TransferResult::Interrupted : TransferResult::Incomplete;
    const InterruptCause cause = implied ? InterruptCause::Stalled : InterruptCause::None;
    if (!m_rangeKnown) {
        // No header came through: either there are no records, or all their headers were lost.
        // A bare end frame after an answer that was damaged proves nothing: it may be the late
        // end of that answer.
        m_everDamaged = m_everDamaged || m_damaged;
        if (!m_everDamaged)
            return finish(TransferResult::Complete);
        if (m_round == kRefetchRounds)
            return finish(unfinished, cause);
        ++m_round;
        return askInitialAgain();
    }
    const QList<int> missing = missingNumbers();
    if (missing.isEmpty())
        return finish(TransferResult::Complete);
    if (m_round == kRefetchRounds)
        return finish(unfinished, cause);
    ++m_round;
    // The runs to be asked for alone go first, one by one; the others follow back to back.
    const QList<Run> runs = runsOf<Run>(missing);
    for (const Run &run : runs) {
        if (mustAskAlone(run))
            m_runsUnsent << run;
    }
    for (const Run &run : runs) {
        if (!mustAskAlone(run))
            m_runsUnsent << run;
    }
    const Step step = askMore();
    nextRun();
    return step;
}

RecordDownload::Step RecordDownload::askInitialAgain()
{
    Step step;
    step.requests << m_initialRequest;
    m_runsToAsk << InFlight { Protocol::rangeOf(m_initialRequest).value_or(Run { 0, 0xFFFF }), true };
    nextRun();
    m_askingInitial = true;
    return step;
}

// Whether an empty answer to the run proves something only when nothing else is on the line.
bool RecordDownload::mustAskAlone(const Run &run) const
{
    return m_askAlone.contains(run) || m_answeredEmpty.contains(run);
}

// Fills the line up to kRequestsAhead requests, or sends the next run that must go alone once
// nothing else is on its way. An answer that just ended is still counted until nextRun().
RecordDownload::Step RecordDownload::askMore()
{
    Step step;
    while (!m_runsUnsent.isEmpty() && m_runsToAsk.size() < kRequestsAhead) {
        const Run run = m_runsUnsent.first();
        const bool alone = m_runsToAsk.isEmpty();
        if (mustAskAlone(run) && !alone)
            break;
        m_runsUnsent.removeFirst();
        m_runsToAsk << InFlight { run, alone };
        step.requests << Protocol::recordRange(run.first, run.second);
        if (mustAskAlone(run))
            break;
    }
    return step;
}

// The answer to the next request on the line begins.
void RecordDownload::nextRun()
{
    m_askingInitial = false;
    const InFlight next = m_runsToAsk.takeFirst();
    m_asked = next.run;
    m_askedAlone = next.alone;
    m_damaged = false;
    m_headersInRequest = 0;
    m_header.reset();
    countPresentInAsked();
}

QList<int> RecordDownload::missingNumbers() const
{
    QList<int> missing;
    if (!m_rangeKnown)
        return missing;
    for (int number = m_range.first; number <= m_range.second; ++number) {
        if (m_records.contains(quint16(number)))
            continue;
        const bool notStored = std::any_of(m_notStored.cbegin(), m_notStored.cend(),
            [number](const Run &run) { return number >= run.first && number <= run.second; });
        if (!notStored)
            missing.append(number);
    }
    return missing;
}

RecordDownload::Step RecordDownload::finish(TransferResult result, InterruptCause cause)
{
    m_running = false;
    m_header.reset();
    m_runsToAsk.clear();
    m_runsUnsent.clear();
    m_outcome = TransferOutcome_T();
    m_outcome.kind = TransferKind::Records;
    m_outcome.result = result;
    m_outcome.cause = cause;
    m_outcome.received = m_records.size();
    m_outcome.missing = missingNumbers();
    m_outcome.expected = m_outcome.received + m_outcome.missing.size();
    for (const quint16 number : m_repeated)
        m_outcome.repeated.append(number);
    std::sort(m_outcome.repeated.begin(), m_outcome.repeated.end());
    Step step;
    step.finished = true;
    return step;
}

QString RecordDownload::archiveName(const QDateTime &recordTime)
{
    return tr("从设备上传") + recordTime.toString(QStringLiteral("yyyy-MM-dd"));
}

Archive_T RecordDownload::archive() const
{
    if (m_records.isEmpty())
        return Archive_T();
    Archive_T archive(Qt::Uninitialized);
    archive.measurements = m_records.values();
    const Measurement_T &named
        = m_records.contains(m_range.first) ? m_records.value(m_range.first) : m_records.first();
    archive.time = named.time;
    archive.name = archiveName(named.time);
    if (!m_outcome.isComplete() || m_running)
        archive.name += tr("（不完整）");
    return archive;
}

QString RecordDownload::progressText(quint16 number) const
{
    if (number == m_range.second)
        return QString();
    return tr("正在读取第") + QString::number(number) + QLatin1Char('/') + QString::number(m_range.second)
        + tr("条数据");
}
