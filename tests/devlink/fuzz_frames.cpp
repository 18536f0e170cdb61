// Feeds fuzzed bursts through the splitter, the frame checks and the connection's
// dispatch. The first byte picks the mode:
//  even: the input is raw port bytes, cut into bursts of sizes taken from the input;
//        the held tail must stay below the longest frame and every frame given out
//        must pass the checks on its own. The bursts also go to a connection open on a
//        pseudo-terminal with a download and a picture transfer running, so they reach
//        the record and picture transfers; every picture they hand on must be whole.
//  odd:  the input describes frames that are built, concatenated and cut at places
//        drawn from a seed byte (pieces of any size); every frame must come out
//        exactly once, whole and in order. 0xAA appears only in the headers: a header
//        pair inside a frame cut at the wrong place can pass for a frame by design.
#include "bmpcheck.h"
#include "framecodec.h"
#include "framesplitter.h"
#include "recordcodec.h"
#include "serialhandle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

void silence(QtMsgType, const QMessageLogContext &, const QString &) { }

void check(bool condition)
{
    if (!condition)
        std::abort();
}

class Input
{
public:
    Input(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }
    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }
    QByteArray bytes(size_t count)
    {
        count = std::min(count, m_size - std::min(m_at, m_size));
        QByteArray out(reinterpret_cast<const char *>(m_data + m_at), int(count));
        m_at += count;
        return out;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

void feedHandle(SerialHandle &handle, const QByteArray &burst)
{
    QMetaObject::invokeMethod(&handle, "handleRead_RX", Qt::DirectConnection, Q_ARG(QByteArray, burst),
        Q_ARG(QDateTime, QDateTime()));
}

// A connection open on a pseudo-terminal whose other end nobody answers: its requests start
// transfers, and the requests it sends on its own (asking again) are read off and dropped.
class OpenLink
{
public:
    OpenLink()
        : m_master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        check(m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0);
        check(handle.open(QString::fromLocal8Bit(ptsname(m_master))));
        QObject::connect(&handle, &SerialHandle::readFromDev, [](const QByteArray &bytes) {
            Archive_T archive(Qt::Uninitialized);
            check(decodeArchive(bytes, &archive) && !archive.measurements.isEmpty());
        });
    }

    void startTransfers()
    {
        char drained[4096];
        while (::read(m_master, drained, sizeof drained) > 0) { }
        handle.clearReaddataList();
        handle.clearPictureState();
        handle.send(QByteArray::fromHex("310101"));
        handle.send(QByteArray::fromHex("330101"));
    }

    SerialHandle handle { QStringLiteral("fuzz") };

private:
    int m_master;
};

void rawBursts(Input &input)
{
    static std::unique_ptr<OpenLink> link = std::make_unique<OpenLink>();
    link->startTransfers();
    FrameSplitter splitter;
    while (!input.atEnd()) {
        const int burstSize = 1 + input.byte() * 5;
        const QByteArray burst = input.bytes(size_t(burstSize));
        for (const QByteArray &slice : splitter.feed(burst)) {
            if (const auto frame = FrameCodec::parseFrame(slice))
                check(FrameCodec::checkFrame(slice) == FrameCodec::FrameCheck::Ok);
        }
        check(splitter.heldBytes() < FrameCodec::kMaxFrameSize);
        feedHandle(link->handle, burst);
    }
    for (const QByteArray &picture : link->handle.pictures())
        check(checkBmp(picture).isOk());
}

QByteArray buildFrame(quint8 command, const QByteArray &data, bool isLong)
{
    QByteArray frame = QByteArray::fromHex(isLong ? "aa55" : "aabb");
    const int length = data.size() + 3;
    if (isLong)
        frame.append(char(length >> 8));
    frame.append(char(length & 0xFF));
    frame.append(char(command));
    frame.append(data);
    const quint16 sum = FrameCodec::byteSum(frame.constData(), frame.size());
    frame.append(char(sum >> 8));
    frame.append(char(sum & 0xFF));
    return frame;
}

quint8 notHeaderByte(quint8 byte)
{
    return byte == FrameCodec::kHeader ? byte + 1 : byte;
}

void framedStream(Input &input)
{
    quint32 cutState = input.byte() + 1;
    QByteArray stream;
    QList<QByteArray> expected;
    while (!input.atEnd() && expected.size() < 64) {
        const uint8_t shape = input.byte();
        const bool isLong = shape & 1;
        int dataSize = 1 + (shape >> 1) % (isLong ? 127 : 120) * (isLong ? 7 : 2);
        if (((dataSize + 3) & 0xFF) == FrameCodec::kHeader)
            ++dataSize;
        QByteArray data = input.bytes(size_t(dataSize)).leftJustified(dataSize, '\x11');
        data.replace('\xAA', '\xAB');
        const QByteArray frame = buildFrame(notHeaderByte(input.byte()), data, isLong);
        stream += frame;
        expected.append(frame);
    }

    FrameSplitter splitter;
    QList<QByteArray> delivered;
    int at = 0;
    while (at < stream.size()) {
        cutState = cutState * 1103515245u + 12345u;
        const int piece = 1 + int((cutState >> 8) % 1100);
        for (const QByteArray &slice : splitter.feed(stream.mid(at, piece)))
            if (FrameCodec::checkFrame(slice) == FrameCodec::FrameCheck::Ok)
                delivered.append(slice);
        at += piece;
    }
    check(delivered == expected);
    check(splitter.heldBytes() == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(silence);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Input input(data, size);
    if (input.byte() & 1)
        framedStream(input);
    else
        rawBursts(input);
    return 0;
}
