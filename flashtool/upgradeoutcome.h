#pragma once

#include <QMetaType>
#include <QString>

namespace flashtool {

// How an upgrade ended: the one definition that flashtool's window and htz-cli flash report.
struct UpgradeOutcome
{
    enum class Kind {
        // Every byte of the image went out in answer to a request, no status 3 came, the
        // instrument restarted (its port went away), came back and told its firmware version.
        Finished,
        // The instrument reported status 3 (its text, e.g. "CRCERR", in statusText) before it
        // came back.
        Rejected,
        // Stopped before every byte was sent: the port went away, the instrument stopped asking
        // or reading, or the user broke the upgrade off.
        Interrupted,
        // The instrument asked for something no reply can carry (a block longer than a frame).
        Impossible,
        // Every byte went out, but the instrument did not restart, come back and tell its version
        // within the time allowed: nothing proves that it took the image.
        Unconfirmed,
    };
    enum class Cause {
        InstrumentReturned, // Finished
        StatusThree, // Rejected
        PortLost, // Interrupted: the port went away
        NoRequests, // Interrupted: nothing new asked for quietMs
        NotReading, // Interrupted: a reply could not be written within the port's time limit
        WriteFailed, // Interrupted: writing to the port failed otherwise
        StoppedByUser, // Interrupted (or Unconfirmed, stopped while waiting for the return)
        BlockTooLong, // Impossible
        NotBack, // Unconfirmed: waited quietMs for the restart, the return or the version
    };

    Kind kind = Kind::Interrupted;
    Cause cause = Cause::PortLost;
    qint64 sentBytes = 0; // distinct bytes of the image sent in answer to requests
    qint64 imageLength = 0;
    QString statusText; // Rejected
    quint16 blockNumber = 0; // Impossible: the request
    quint16 blockLength = 0;
    int quietMs = 0; // NoRequests, NotBack
    QString versionBefore; // the firmware version the instrument told before the upgrade; may be empty
    QString versionAfter; // Finished: the version it told after coming back

    // The share of the image sent, in whole percent rounded down: what the progress bar shows.
    int percent() const;
    // Finished with the version it had before: the same image again, or an upgrade that did not take.
    bool sameVersion() const;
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
