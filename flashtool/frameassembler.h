#pragma once

#include <QByteArray>
#include <QList>

namespace flashtool {

// Receive side of the upgrade link: bytes in, checked frames out.
//
// With the worker's 2 µs timings a block request often arrives in two bursts,
// and a block number holding AA BB looks like a second header, so frames are
// cut by their length field rather than at every header pair. An incomplete
// tail waits for the next burst (at most one frame's worth of bytes); bytes
// that cannot start a frame are skipped up to the next AA BB. Only short frames
// (AA BB) with the upgrade command 0x37, a data byte and a correct sum come out.
class FrameAssembler
{
public:
    // Complete frames found in the pending tail plus this burst, in order.
    QList<QByteArray> feed(const QByteArray &burst);

    int pendingSize() const { return pending.size(); }
    void clear() { pending.clear(); }

private:
    QByteArray pending;
};

} // namespace flashtool
