#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace sim {

struct UpgradeOptions
{
    int blockLength = 256; // bytes asked for per block; above 249 flashtool answers in long frames
    bool corruptBlocks = false; // flip a bit in every stored block, so the final check fails
    int blockTimeoutMs = 3000; // silence after a block request before asking again, then giving up
    bool loseLastBlock = false; // the first reply to the last block is lost on the way
    bool repeatRequests = false; // every block request goes out twice
    int verifyDelayMs = 0; // time the check of a complete image takes before its status goes out
};

// The instrument's firmware side: it tells its version and identifier, enters the boot loader and
// takes a new image. After an upgrade request it asks for the image block by block, one block
// at a time, and checks length and CRC-32 once the last block is in. Like the rest of the
// instrument it knows time only as the moments it is handed.
class BootLoader
{
public:
    using Frames = QList<QByteArray>;
    using LogSink = std::function<void(const QString &)>;
    // Called once per finished transfer with the image as stored and whether it passed the checks.
    using ImageSink = std::function<void(const QByteArray &image, bool verified)>;

    static constexpr int largestBlockLength = 65529; // a block reply still fits one frame
    static constexpr int largestAskedBlockLength = 65535; // what a request can name
    static constexpr qint64 flashSize = 16 * 1024 * 1024;

    explicit BootLoader(const UpgradeOptions &options = {});

    // Before the first upgrade request: a running transfer keeps its block length.
    void setOptions(const UpgradeOptions &wanted) { options = wanted; }
    void setFirmwareVersion(const QByteArray &told) { version = told; }
    void setLogSink(LogSink sink) { log = std::move(sink); }
    void setImageSink(ImageSink sink) { imageSink = std::move(sink); }

    // data: a 0x37 message after the command byte, sub-command first.
    Frames handle(const QByteArray &data, qint64 nowMs);
    // The block watchdog: asks once more for an unanswered block, then gives the upgrade up.
    Frames poll(qint64 nowMs);

    // From the upgrade request until the image's status has gone out.
    bool upgradeRunning() const { return transfer.has_value() || verdict.has_value(); }
    // Blocks taken since start, over all upgrades.
    int blocksReceived() const { return receivedBlocks; }
    QByteArray firmwareVersion() const { return version; }
    QString describe() const;

private:
    using Handler = Frames (BootLoader::*)(const QByteArray &data, qint64 nowMs);

    struct Transfer
    {
        quint32 length = 0;
        quint32 crc = 0;
        quint32 version = 0;
        int blockLength = 0;
        int blockCount = 0;
        QByteArray image;
        qint64 receivedBytes = 0;
        int nextBlock = 0;
        qint64 deadlineMs = 0;
        bool askedAgain = false;
        bool lastBlockLost = false;
    };

    // The outcome of a complete image, held back while its check takes time.
    struct Verdict
    {
        qint64 dueMs = 0;
        QByteArray image;
        QByteArray failure; // empty when the image checked out
        quint32 version = 0;
    };

    Frames versionRequest(const QByteArray &data, qint64 nowMs);
    Frames identifierRequest(const QByteArray &data, qint64 nowMs);
    Frames enterRequest(const QByteArray &data, qint64 nowMs);
    Frames upgradeRequest(const QByteArray &data, qint64 nowMs);
    Frames blockReply(const QByteArray &data, qint64 nowMs);
    Frames ignored(const QString &what, const QByteArray &data);

    Frames askForBlock(int number, qint64 nowMs);
    void store(int number, const QByteArray &bytes);
    Frames finish(qint64 nowMs);
    Frames deliver(const Verdict &done);
    Frames fail(const QByteArray &reason);
    void note(const QString &text) const;

    UpgradeOptions options;
    QHash<quint8, Handler> handlers;
    QByteArray version;
    QByteArray identifier;
    bool bootLoaderActive = false;
    std::optional<Transfer> transfer;
    std::optional<Verdict> verdict;
    int receivedBlocks = 0;
    LogSink log;
    ImageSink imageSink;
};

} // namespace sim
