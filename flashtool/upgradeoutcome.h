#pragma once

#include <QMetaType>
#include <QString>

namespace flashtool {

// How an upgrade ended: the one definition that flashtool's window and htz-cli flash report.
struct UpgradeOutcome
{
    enum class Kind {
        // Every byte of the image went out in answer to a request, no status 3 came, and the
        // instrument then restarted (its port went away) or asked for nothing more for longer
        // than it waits before asking again.
        Finished,
        // The instrument reported status 3 (its text, e.g. "CRCERR", in statusText).
        Rejected,
        // Stopped before every byte was sent: the port went away, the instrument stopped asking
        // or reading, or the user broke the upgrade off.
        Interrupted,
        // The instrument asked for something no reply can carry (a block longer than a frame).
        Impossible,
    };
    enum class Cause {
        InstrumentRestarted, // Finished: the port went away
        InstrumentDone, // Finished: no request for quietMs
        StatusThree, // Rejected
        PortLost, // Interrupted: the port went away
        NoRequests, // Interrupted: nothing new asked for quietMs
        NotReading, // Interrupted: a reply could not be written within the port's time limit
        WriteFailed, // Interrupted: writing to the port failed otherwise
        StoppedByUser, // Interrupted
        BlockTooLong, // Impossible
    };

    Kind kind = Kind::Interrupted;
    Cause cause = Cause::PortLost;
    qint64 sentBytes = 0; // distinct bytes of the image sent in answer to requests
    qint64 imageLength = 0;
    QString statusText; // Rejected
    quint16 blockNumber = 0; // Impossible: the request
    quint16 blockLength = 0;
    int quietMs = 0; // InstrumentDone, NoRequests

    // The share of the image sent, in whole percent rounded down: what the progress bar shows.
    int percent() const;
};

// The largest block a reply frame carries: its length field (payload + 2) holds at most 65535,
// and the payload is 37 30, the block number (2 bytes) and the block.
constexpr int largestReplyBlock = 65529;

// Share of `sent` in `total` in whole percent, rounded down; 0 for an empty image.
int percentOf(qint64 sent, qint64 total);

// One sentence saying how the upgrade ended, with what the user should do where there is
// something to do, e.g. "upgrade interrupted at 40 % (the port closed: the instrument hung up
// or was unplugged): reconnect the instrument and upgrade again".
QString describeOutcome(const UpgradeOutcome &outcome);

} // namespace flashtool

Q_DECLARE_METATYPE(flashtool::UpgradeOutcome)
