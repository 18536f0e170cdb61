#pragma once

// How a transfer from the instrument ended: the connection decides it, the window and
// htz-cli read it and tell the user. Nobody guesses from silence.

#include <QList>
#include <QMetaType>
#include <QString>

enum class TransferKind {
    Records,
    Pictures,
    Settings,
    RecordNumbers, // the stored record numbers (31 01 02)
    PictureNumbers, // the stored picture numbers (33 01 02)
    Screenshot, // the screen the instrument sends on its own (told by updatePic and screenshotFailed)
};

enum class TransferResult {
    Complete, // everything the instrument announced arrived whole
    Incomplete, // the exchange ended, but some of it is still missing after fetching it again
    Interrupted, // it stopped before its end
    Damaged, // the answer came damaged each time it was asked for
};

enum class InterruptCause {
    None,
    Disconnected, // the port closed: the instrument was unplugged or hung up
    Stalled, // no progress for the stall time: the instrument stopped answering
    Cancelled, // the program closed the port (the user disconnected)
};

struct TransferOutcome_T
{
    TransferKind kind = TransferKind::Records;
    TransferResult result = TransferResult::Complete;
    InterruptCause cause = InterruptCause::None;
    int received = 0; // records or pictures that arrived whole (settings: 1 once the block came)
    int expected = 0; // records the instrument announced and holds (0 while unknown)
    QList<int> missing; // record or picture numbers still missing, ascending
    QList<int> repeated; // record numbers sent more than once (each kept once)
    QList<int> refused; // picture numbers that came whole but are no picture the program may decode
    // Every picture was asked for and the transfer stopped before their end: the instrument may
    // hold more after the picture numbered stoppedAfter (-1: before the first).
    bool moreMayFollow = false;
    int stoppedAfter = -1;
    // Pictures came whose headers were lost, so their numbers are not known (not complete only).
    bool unnamedLost = false;
    // The stored numbers the instrument reported (RecordNumbers, PictureNumbers); -1 for none.
    int firstStored = -1;
    int lastStored = -1;

    bool isComplete() const { return result == TransferResult::Complete; }
};
Q_DECLARE_METATYPE(TransferOutcome_T)

// Ascending numbers as runs: "5, 9-12, 40"; at most `limit` runs, then ", ...".
QString numberRuns(const QList<int> &numbers, int limit = 20);
