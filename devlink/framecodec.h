#pragma once

// Frames on the instrument link:
//   short: AA BB len cmd data... sumHi sumLo    (len counts cmd + data + 2 sum bytes)
//   long:  AA 55 lenHi lenLo cmd data... sumHi sumLo
// The sum is the 16-bit byte sum of everything before it, high byte first.

#include <QByteArray>
#include <optional>

namespace FrameCodec {

constexpr quint8 kHeader = 0xAA;
constexpr quint8 kShortMarker = 0xBB;
constexpr quint8 kLongMarker = 0x55;

// Largest frame either kind can announce: a long frame with length field 65535.
constexpr int kMaxFrameSize = 0xFFFF + 4;

// How a program's frames look on the wire and how strictly received bursts are treated.
// The main program's rules are the defaults; flashtool receives short frames only and
// writes the length of its long frames low byte first.
struct FrameRules
{
    bool acceptLongFrames = true;
    bool longLengthLowFirst = false;
    // A header pair counts as a frame start only with this many bytes from it to the
    // end of the buffer (the pair, the length field and at least one more byte).
    int minCandidateBytes = 5;
    // Write the check failures to the debug log.
    bool logFailures = true;
};

enum class FrameCheck { Ok, BadHeader, BadLength, BadSum, NoContent };

struct Frame
{
    quint8 command = 0;
    QByteArray data; // the bytes between the command byte and the sum
};

quint16 byteSum(const char *bytes, int count);

// Short request frame around a payload; the length byte is taken modulo 256.
QByteArray buildFrame(const QByteArray &payload);

// Size of the length field and of the whole frame announced by a header at `at`,
// or 0 when the bytes there do not start a frame of an accepted kind or the length
// field is not complete yet.
int lengthFieldSize(quint8 marker);
int announcedFrameSize(const QByteArray &bytes, int at, const FrameRules &rules = {});

bool isMarker(quint8 byte, const FrameRules &rules = {});

// A slice that failed its checks, as the exchanges weigh it.
struct Damage
{
    int bytes = -1; // -1: bytes dropped before a header, how many frames they were is not known
    // Header pairs in the slice: each may have begun a frame of its own (a frame cut short and
    // the frames after it, themselves damaged, come out as one slice).
    int frameStarts = 1;
    bool longFrame = false; // it begins with the long frame's header pair
    // The size of a whole frame of this kind around `dataBytes` bytes of response data.
    int frameSizeAround(int dataBytes) const { return dataBytes + (longFrame ? 7 : 6); }
};
// The damage of a non-empty slice; an empty one stands for bytes dropped before a header.
Damage damageOf(const QByteArray &slice, const FrameRules &rules = {});

// The header, length, sum and content checks of one candidate slice.
FrameCheck checkFrame(const QByteArray &slice, const FrameRules &rules = {});

// Writes the log line of a failed check: its message and the slice as upper-case hex.
void logCheckFailure(FrameCheck check, const QByteArray &slice);

// Checks a slice; on failure writes the matching log line (when the rules ask for it)
// and returns nothing, otherwise the command byte and response data.
std::optional<Frame> parseFrame(const QByteArray &slice, const FrameRules &rules = {});

} // namespace FrameCodec
