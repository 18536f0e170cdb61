// Drives the upgrade link's receive side with arbitrary bytes cut into
// arbitrary bursts. The first input byte picks the mode:
//  even: the input itself is the byte stream (noise, partial frames);
//  odd:  the input is turned into a stream of valid frames, which must all
//        come out, in order, however the stream is cut.
// Either way every frame that comes out must be a checked upgrade frame, the
// pending tail must stay below one frame, and decoding must not misbehave.
#include "frameassembler.h"
#include "upgradeprotocol.h"

#include <cstdint>
#include <cstdlib>

using namespace flashtool;

namespace {

void require(bool condition)
{
    if (!condition)
        abort();
}

void checkFrame(const QByteArray &frame)
{
    require(frame.size() >= 7 && frame.size() == quint8(frame[2]) + 3);
    require(quint8(frame[0]) == 0xAA && quint8(frame[1]) == 0xBB && quint8(frame[3]) == 0x37);
    unsigned sum = 0;
    for (int i = 0; i < frame.size() - 2; ++i)
        sum += quint8(frame[i]);
    require(
        (sum & 0xFFFF) == (unsigned(quint8(frame[frame.size() - 2])) << 8 | quint8(frame[frame.size() - 1])));
    const IncomingMessage message = parseMessage(messageData(frame));
    require(message.kind != IncomingMessage::Notice || message.info.size() <= 24);
}

// Cuts `stream` into bursts whose sizes come from `cuts` and feeds them.
QList<QByteArray> feedInBursts(FrameAssembler &assembler, const QByteArray &stream, const QByteArray &cuts)
{
    QList<QByteArray> out;
    int pos = 0;
    for (int i = 0; pos < stream.size(); ++i) {
        const int step = cuts.isEmpty() ? stream.size() : 1 + quint8(cuts[i % cuts.size()]) % 40;
        out += assembler.feed(stream.mid(pos, step));
        require(assembler.pendingSize() < frames::maxShortFrameSize);
        pos += step;
    }
    return out;
}

// A frame that holds a whole valid upgrade frame inside it is ambiguous on a
// link without timing: cut before its end, the inner frame is taken.
bool holdsInnerFrame(const QByteArray &frame)
{
    for (int i = 1; i + 7 <= frame.size(); ++i) {
        const int size = quint8(frame[i + 2]) + 3;
        if (i + size <= frame.size() && isUpgradeFrame(frame.constData() + i, size))
            return true;
    }
    return false;
}

void roundTrip(const QByteArray &input)
{
    // Input: [cut bytes count][cut bytes][payload length][payload bytes]...
    const int cutCount = input.isEmpty() ? 0 : quint8(input[0]) % 8;
    const QByteArray cuts = input.mid(1, cutCount);
    QList<QByteArray> sent;
    QByteArray stream;
    bool ambiguous = false;
    for (int pos = 1 + cutCount; pos < input.size();) {
        const int length = 1 + quint8(input[pos]) % 20;
        const QByteArray payload = QByteArray(1, char(0x37)) + input.mid(pos + 1, length);
        pos += 1 + length;
        // A frame needs a data byte after the command; the input may have run out.
        if (payload.size() < 2)
            break;
        const QByteArray frame = frames::buildFrame(payload);
        ambiguous = ambiguous || holdsInnerFrame(frame);
        sent << frame;
        stream += frame;
    }
    FrameAssembler assembler;
    const QList<QByteArray> received = feedInBursts(assembler, stream, cuts);
    for (const QByteArray &frame : received)
        checkFrame(frame);
    if (!ambiguous)
        require(received == sent);
}

void noise(const QByteArray &input)
{
    FrameAssembler assembler;
    const int half = input.size() / 2;
    for (const QByteArray &frame : feedInBursts(assembler, input.mid(half), input.left(half)))
        checkFrame(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1)
        roundTrip(input);
    else
        noise(input);
    return 0;
}
