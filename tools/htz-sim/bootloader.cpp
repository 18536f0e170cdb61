/*
 * Simulates the instrument's boot loader during a firmware upgrade. handle picks a handler by the
 * message's first byte, and each handler returns the frames to send back. poll, called with the
 * current time, drives block time-outs and delayed verdicts. An upgrade request opens a Transfer,
 * blocks are asked for one at a time and stored in order, and after the last block the image's
 * length and CRC decide the verdict, which is delivered at once or after verifyDelayMs. transfer
 * holds an upgrade in progress and verdict a finished image waiting for its check; describe
 * reports whichever is set. Options inject faults: repeated requests, a lost last block and
 * corrupted blocks.
 */
#include "bootloader.h"

#include "bootmessages.h"
#include "simcrc.h"

namespace sim {

namespace {
const QByteArray factoryVersion("20240301");
const QByteArray factoryIdentifier("\x32\x00\x45\x00\x0E\x51\x37\x31\x30\x38\x36\x39", 12);

constexpr int upgradeRequestSize = 14; // 20, length, CRC, a flag byte, version
constexpr int blockReplyHeaderSize = 3; // 30 and the block number

// Low byte first: the bytes 01 02 03 04 read as 0x04030201. The caller must have checked that four
// bytes exist from at on.
quint32 readLittleEndian32(const QByteArray &bytes, int at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes.at(at + i));
    return value;
}

quint16 readLittleEndian16(const QByteArray &bytes, int at)
{
    return static_cast<quint16>(
        static_cast<quint8>(bytes.at(at)) | static_cast<quint8>(bytes.at(at + 1)) << 8);
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}
} // namespace

BootLoader::BootLoader(const UpgradeOptions &options)
    : options(options)
    , version(factoryVersion)
    , identifier(factoryIdentifier)
{
    // Handlers are keyed by the message's first byte and called as members, so each one sees and
    // changes this object's state.
    handlers.insert(messages::versionRequest, &BootLoader::versionRequest);
    handlers.insert(messages::identifierRequest, &BootLoader::identifierRequest);
    handlers.insert(messages::enterBootLoader, &BootLoader::enterRequest);
    handlers.insert(messages::upgradeRequest, &BootLoader::upgradeRequest);
    handlers.insert(messages::blockReply, &BootLoader::blockReply);
}

void BootLoader::note(const QString &text) const
{
    if (log)
        log(text);
}

BootLoader::Frames BootLoader::handle(const QByteArray &data, qint64 nowMs)
{
    // An empty message and an unregistered first byte are both logged and get no reply.
    const Handler handler = data.isEmpty() ? nullptr : handlers.value(static_cast<quint8>(data.at(0)));
    if (!handler)
        return ignored(QStringLiteral("unknown firmware message"), data);
    return (this->*handler)(data, nowMs);
}

BootLoader::Frames BootLoader::ignored(const QString &what, const QByteArray &data)
{
    note(QStringLiteral("%1 ignored: %2").arg(what, hex(data)));
    return {};
}

BootLoader::Frames BootLoader::versionRequest(const QByteArray &, qint64)
{
    note(QStringLiteral("firmware version %1").arg(QString::fromLatin1(version)));
    return { messages::firmwareVersionFrame(version) };
}

BootLoader::Frames BootLoader::identifierRequest(const QByteArray &, qint64)
{
    note(QStringLiteral("identifier %1").arg(hex(identifier)));
    return { messages::identifierFrame(identifier) };
}

BootLoader::Frames BootLoader::enterRequest(const QByteArray &data, qint64)
{
    // Only this exact three-byte message enters; any other length or content is ignored.
    if (data != QByteArray("\x10\x01\x00", 3))
        return ignored(QStringLiteral("boot loader request"), data);
    bootLoaderActive = true;
    note(QStringLiteral("boot loader entered"));
    return { messages::statusFrame(messages::InBootLoader, "BOOT") };
}

BootLoader::Frames BootLoader::upgradeRequest(const QByteArray &data, qint64 nowMs)
{
    if (data.size() < upgradeRequestSize)
        return ignored(QStringLiteral("short upgrade request"), data);
    if (upgradeRunning())
        note(QStringLiteral("upgrade request during an upgrade: starting over"));
    // A new request drops any earlier transfer and any pending verdict, so the result for an older
    // image is never delivered.
    transfer.reset();
    verdict.reset();
    bootLoaderActive = true;
    // The flag byte between CRC and version is always 1 and means nothing to the boot loader.
    Transfer wanted;
    // Length at offset 1, CRC at 5, the flag byte at 9 and version at 10: 14 bytes, matching the
    // size check.
    wanted.length = readLittleEndian32(data, 1);
    wanted.crc = readLittleEndian32(data, 5);
    wanted.version = readLittleEndian32(data, 10);
    wanted.blockLength = options.blockLength;
    // Rounds up: 1000 bytes in 256-byte blocks give (1000 + 255) / 256 = 4 blocks. The sum is
    // widened to 64 bits so a length near 2^32 cannot wrap.
    const qint64 blocks = (qint64(wanted.length) + wanted.blockLength - 1) / wanted.blockLength;
    note(QStringLiteral("upgrade request: %1 bytes, CRC %2, version %3")
             .arg(wanted.length)
             .arg(wanted.crc, 8, 16, QLatin1Char('0'))
             .arg(wanted.version));
    // Block numbers travel as 16 bits, so 0x10000 blocks (numbered 0 to 0xFFFF) is the most an
    // image can have.
    if (wanted.length == 0 || wanted.length > flashSize || blocks > 0x10000)
        return fail("LENERR");
    wanted.blockCount = static_cast<int>(blocks);
    wanted.image = QByteArray(static_cast<int>(wanted.length), '\0');
    transfer = std::move(wanted);
    return Frames { messages::statusFrame(messages::Receiving, "RECV") } + askForBlock(0, nowMs);
}

BootLoader::Frames BootLoader::askForBlock(int number, qint64 nowMs)
{
    transfer->nextBlock = number;
    // Each request restarts the deadline that poll checks.
    transfer->deadlineMs = nowMs + options.blockTimeoutMs;
    const QByteArray request = messages::blockRequestFrame(
        static_cast<quint16>(number), static_cast<quint16>(transfer->blockLength));
    // The request goes out twice. Any second reply for the same block then arrives after nextBlock
    // has moved on, and it is ignored.
    if (options.repeatRequests)
        return { request, request };
    return { request };
}

BootLoader::Frames BootLoader::blockReply(const QByteArray &data, qint64 nowMs)
{
    if (!transfer)
        return ignored(QStringLiteral("block outside an upgrade"), data);
    if (data.size() < blockReplyHeaderSize)
        return ignored(QStringLiteral("block reply without a number"), data);
    const int number = readLittleEndian16(data, 1);
    // A block out of turn is ignored with only its header logged. The deadline is not moved, so
    // poll still asks for the expected block.
    if (number != transfer->nextBlock)
        return ignored(QStringLiteral("block %1 while waiting for %2").arg(number).arg(transfer->nextBlock),
            data.left(blockReplyHeaderSize));
    const bool last = number + 1 == transfer->blockCount;
    // Only the first reply to the last block is dropped. With no answer sent, poll's time-out asks
    // again and the repeated reply is stored.
    if (last && options.loseLastBlock && !transfer->lastBlockLost) {
        transfer->lastBlockLost = true;
        note(QStringLiteral("reply to the last block %1 lost on the line").arg(number));
        return {};
    }
    store(number, data.mid(blockReplyHeaderSize));
    ++receivedBlocks;
    // Progress clears the flag, so every block gets one repeated request before TIMOUT.
    transfer->askedAgain = false;
    if (!last)
        return askForBlock(number + 1, nowMs);
    return finish(nowMs);
}

// The block goes to its place in the image; bytes beyond its place are counted, not stored, so
// the length check at the end sees them.
void BootLoader::store(int number, const QByteArray &bytes)
{
    const qint64 offset = qint64(number) * transfer->blockLength;
    // The last block may have less room. With length 1000 and 256-byte blocks, block 3 starts at
    // 768 and has room for 232 bytes. A 256-byte reply keeps 232 of them but counts all 256, so
    // receivedBytes ends at 1024 and the upgrade fails with LENERR.
    const int room = static_cast<int>(qMin<qint64>(transfer->blockLength, transfer->length - offset));
    const int kept = qMin(room, bytes.size());
    transfer->image.replace(static_cast<int>(offset), kept, bytes.constData(), kept);
    transfer->receivedBytes += bytes.size();
    // Flipping the lowest bit of each block's first byte makes the CRC check fail with CRCERR.
    if (options.corruptBlocks && kept > 0)
        transfer->image[static_cast<int>(offset)]
            = static_cast<char>(transfer->image.at(static_cast<int>(offset)) ^ 0x01);
}

BootLoader::Frames BootLoader::finish(qint64 nowMs)
{
    const Transfer done = std::move(*transfer);
    // Clearing transfer first means later block replies are ignored.
    transfer.reset();
    const bool lengthMatches = done.receivedBytes == done.length;
    const quint32 crc = imageCrc32(done.image);
    note(QStringLiteral("image complete: %1 of %2 bytes, CRC %3 (expected %4)")
             .arg(done.receivedBytes)
             .arg(done.length)
             .arg(crc, 8, 16, QLatin1Char('0'))
             .arg(done.crc, 8, 16, QLatin1Char('0')));
    Verdict result;
    result.image = done.image;
    result.version = done.version;
    // A length mismatch is reported even when the CRC also differs.
    if (!lengthMatches)
        result.failure = "LENERR";
    else if (crc != done.crc)
        result.failure = "CRCERR";
    // With a delay, nothing is sent now; poll delivers the verdict once nowMs reaches dueMs.
    if (options.verifyDelayMs <= 0)
        return deliver(result);
    result.dueMs = nowMs + options.verifyDelayMs;
    verdict = std::move(result);
    return {};
}

BootLoader::Frames BootLoader::deliver(const Verdict &done)
{
    const bool verified = done.failure.isEmpty();
    // The sink receives the image on failure too, with verified false.
    if (imageSink)
        imageSink(done.image, verified);
    if (!verified)
        return fail(done.failure);
    // The new version is the request's number as decimal text. Only success leaves the boot
    // loader.
    version = QByteArray::number(done.version);
    bootLoaderActive = false;
    note(QStringLiteral("upgrade done, firmware version %1").arg(QString::fromLatin1(version)));
    return { messages::statusFrame(messages::UpgradeDone, "OK") };
}

BootLoader::Frames BootLoader::fail(const QByteArray &reason)
{
    // The transfer ends, but bootLoaderActive stays set.
    transfer.reset();
    note(QStringLiteral("upgrade failed: %1").arg(QString::fromLatin1(reason)));
    return { messages::statusFrame(messages::UpgradeFailed, reason) };
}

BootLoader::Frames BootLoader::poll(qint64 nowMs)
{
    // A due verdict is handled before any time-out.
    if (verdict && nowMs >= verdict->dueMs) {
        const Verdict done = std::move(*verdict);
        verdict.reset();
        return deliver(done);
    }
    if (!transfer || nowMs < transfer->deadlineMs)
        return {};
    // A second time-out on the same block fails the upgrade. The first time-out asks again with a
    // fresh deadline.
    if (transfer->askedAgain)
        return fail("TIMOUT");
    transfer->askedAgain = true;
    note(QStringLiteral("block %1 not answered, asking again").arg(transfer->nextBlock));
    return askForBlock(transfer->nextBlock, nowMs);
}

QString BootLoader::describe() const
{
    // A transfer is reported first, then a pending verdict, then the boot loader state.
    const QString state = transfer
        ? QStringLiteral("upgrade at block %1 of %2").arg(transfer->nextBlock).arg(transfer->blockCount)
        : verdict          ? QStringLiteral("checking the image")
        : bootLoaderActive ? QStringLiteral("in the boot loader")
                           : QStringLiteral("running");
    return QStringLiteral("firmware %1, %2").arg(QString::fromLatin1(version), state);
}

} // namespace sim
