#pragma once

#include "archive.h"
#include "recorddecoder.h"
#include "transferoutcome.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <optional>

// One record download, from the request (31 01 01, or 31 02 with a number range) to its
// outcome. A record counts when its own header and its values frame both arrived; a values
// frame without a fresh header is dropped, never added to another record. When the
// instrument's end frame comes, the numbers are checked against the range the headers
// announced, and what is missing is asked for again (31 02 start end for each run of numbers)
// for a bounded number of rounds. The requests of a round go out back to back: the instrument
// answers them in order, each answer closed by its end frame, so a round costs the wire time
// of its records and one turn of the line rather than one per run. Bytes in, decisions out:
// the connection owns the port and the clock.
class RecordDownload
{
    Q_DECLARE_TR_FUNCTIONS(RecordDownload)

public:
    // Rounds of asking again for what is missing. On a line that loses a frame in a hundred
    // a record (two frames) is lost with a chance of 2 %; after three more rounds one
    // record in about six million is still missing, so a fourth round would only delay
    // the verdict on a line that is really broken.
    static constexpr int kRefetchRounds = 3;
    // Requests of a round on their way at a time: 160 bytes for the instrument to hold, and
    // answers enough to keep the line busy while the next request travels.
    static constexpr int kRequestsAhead = 16;

    // A downloaded archive's name, after the date of the record it is dated by.
    static QString archiveName(const QDateTime &recordTime);

    // What the connection does next.
    struct Step
    {
        QList<QByteArray> requests; // payloads to send, in this order
        bool finished = false; // the outcome is decided
    };

    bool isRunning() const { return m_running; }

    // A request goes out: 31 01 01 (every record) or 31 02 first last.
    void start(const QByteArray &request);
    // Idle, nothing kept.
    void clear();

    // Frames of the exchange; false when the frame answers nothing outstanding (it is ignored).
    bool acceptHeader(const RecordHeader_T &header);
    enum class Values { NewRecord, Repeated, Orphan, Ignored };
    Values acceptValues(const QByteArray &data);
    // The request in flight has every record it asked for: only its end frame is still due.
    bool requestAnsweredInFull() const;
    // The record number of the last values frame accepted.
    quint16 lastNumber() const { return m_lastNumber; }
    Step acceptEnd();
    // The request in flight is over although its end frame did not come (it may still come).
    Step endWithoutEndFrame();
    // A frame of the exchange failed its checks: something of it was lost.
    void noteDamage();
    // No progress for the stall time; `heard`: bytes arrived since the last progress.
    Step stalled(bool heard);
    // The port closed.
    void interrupt(InterruptCause cause);

    const TransferOutcome_T &outcome() const { return m_outcome; }
    // The records that arrived whole, in number order, named after the record with the
    // first number ("从设备上传" and its date), marked when records are missing.
    Archive_T archive() const;
    // "正在读取第n/N条数据" for a new record, empty for the last of the range.
    QString progressText(quint16 number) const;

private:
    using Run = QPair<quint16, quint16>;

    bool isPlausible(const RecordHeader_T &header) const;
    Run askedWithinRange() const;
    void countPresentInAsked();
    bool advanceToRunOf(quint16 number);
    Step endOfRequest(bool implied);
    Step askInitialAgain();
    bool mustAskAlone(const Run &run) const;
    Step askMore();
    void nextRun();
    Step finish(TransferResult result, InterruptCause cause = InterruptCause::None);
    QList<int> missingNumbers() const;

    bool m_running = false;
    QByteArray m_initialRequest;
    bool m_askingInitial = true; // the request in flight is the first one (or it again)
    Run m_asked { 0, 0xFFFF }; // the numbers the request in flight asked for
    bool m_rangeKnown = false;
    Run m_range { 0, 0 }; // what the instrument announced for the download
    QMap<quint16, Measurement_T> m_records;
    QSet<quint16> m_repeated;
    QList<Run> m_answeredEmpty; // runs asked for again that the instrument answered with nothing once
    QList<Run> m_notStored; // ... and twice
    std::optional<RecordHeader_T> m_header; // the header whose values frame is due
    int m_round = 0;
    struct InFlight
    {
        Run run;
        bool alone = false; // asked for while no other answer was on its way
    };
    QList<InFlight> m_runsToAsk; // the runs of this round asked for after the one being answered
    QList<Run> m_runsUnsent; // ... and those not asked for yet
    bool m_askedAlone = true; // the run being answered was asked for alone
    QList<Run> m_askAlone; // runs answered empty while other answers were on their way
    bool m_damaged = false; // something of the request in flight was lost
    bool m_everDamaged = false; // ... of any request while no header came through
    // A request ended without its end frame, an answer came late, or something was lost while
    // asking again: a bare end frame may be an earlier request's, late, and is no proof that a
    // run of numbers is not stored.
    bool m_endOwed = false;
    int m_headersInRequest = 0;
    int m_presentInAsked = 0; // records of the request in flight already here
    quint16 m_lastNumber = 0;
    TransferOutcome_T m_outcome;
};
