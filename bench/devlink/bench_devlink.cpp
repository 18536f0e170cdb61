// How fast the connection turns received bytes into results, against the link's own
// rate (256000 baud, 8N1: 25,600 bytes/s; target at least 1000 times that) and, as a
// baseline from the same run, one plain pass that sums the same bytes.
//  - a recorded download: 2000 records of 20 readings, header and values frames and the
//    end frame, in 1024-byte bursts as the worker hands them over, through splitting,
//    checks, decoding and the serialised archive at the end;
//  - a picture stream: three stored pictures of 300 KB (24-bit BMP files) in 0x33 chunks
//    of 240 bytes, in 1024-byte bursts;
//  - 1 MB of crafted headers (false long and short headers, frames with wrong sums, stray
//    header bytes) through the frame splitter and the checks, the worst the splitter meets.
// The connection is open on a pseudo-terminal nobody answers, with a download and a picture
// transfer requested, as in the program; the bytes are handed to it as its worker would.
#include "framesplitter.h"
#include "recordcodec.h"
#include "serialhandle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kLinkBytesPerSecond = 25600.0;
constexpr int kBurst = 1024;
// The machine is shared: the fastest of several rounds is the one least disturbed.
constexpr int kRounds = 15;

QByteArray frame(quint8 command, const QByteArray &data)
{
    QByteArray bytes = QByteArray::fromHex("aabb");
    bytes.append(char(data.size() + 3));
    bytes.append(char(command));
    bytes.append(data);
    quint16 sum = 0;
    for (char c : bytes)
        sum = quint16(sum + quint8(c));
    bytes.append(char(sum >> 8));
    bytes.append(char(sum & 0xFF));
    return bytes;
}

QByteArray word(int value)
{
    return QByteArray(1, char(value >> 8)) + char(value & 0xFF);
}

QByteArray recordedDownload(int records, int readings)
{
    QByteArray stream;
    for (int number = 1; number <= records; ++number) {
        QByteArray header("=");
        header += word(0) + word(1) + word(records) + word(number);
        header += QByteArray::fromHex("18050a0e1e0101010001");
        stream += frame(0x03, header);
        QByteArray values("=");
        for (int i = 0; i < readings; ++i)
            values += QByteArray::number(400 + (number + i) % 300).append(".0").rightJustified(6, ' ');
        values += " 960.0 170.0   0.0";
        stream += frame(0x04, values);
    }
    return stream + frame(0x03, QByteArray(1, '\0'));
}

// A 24-bit BMP file of side x side pixels.
QByteArray bmpFile(int side, int seed)
{
    const int stride = (side * 3 + 3) / 4 * 4;
    const int size = 54 + stride * side;
    QByteArray bmp(size, '\0');
    char *at = bmp.data();
    at[0] = 'B';
    at[1] = 'M';
    qToLittleEndian<quint32>(quint32(size), at + 2);
    qToLittleEndian<quint32>(54, at + 10);
    qToLittleEndian<quint32>(40, at + 14);
    qToLittleEndian<qint32>(side, at + 18);
    qToLittleEndian<qint32>(side, at + 22);
    qToLittleEndian<quint16>(1, at + 26);
    qToLittleEndian<quint16>(24, at + 28);
    for (int i = 54; i < size; ++i)
        at[i] = char((i * 31 + seed) & 0xFF);
    return bmp;
}

QByteArray pictureStream(int pictures, int side)
{
    QByteArray stream;
    constexpr int chunk = 240;
    for (int p = 0; p < pictures; ++p) {
        const QByteArray bmp = bmpFile(side, p);
        const int size = bmp.size();
        stream += frame(0x33, QByteArray::fromHex("1002") + word(5 + p) + word(size >> 16) + word(size));
        for (int at = 0; at < size; at += chunk)
            stream += frame(0x33, QByteArray::fromHex("20") + bmp.mid(at, chunk));
    }
    return stream + frame(0x33, QByteArray::fromHex("100300070000000000"));
}

// False headers of every kind the splitter meets, then one real frame that must come out.
QByteArray craftedHeaders(int size)
{
    QRandomGenerator random(1234);
    QByteArray stream;
    while (stream.size() < size) {
        switch (random.bounded(6)) {
        case 0:
            stream += QByteArray::fromHex("aa55ffff"); // a long frame nothing completes
            break;
        case 1:
            stream += QByteArray::fromHex("aabbff"); // a short one of the longest extent
            break;
        case 2:
            stream += QByteArray::fromHex("aabb07332001020304aa"); // whole extent, wrong sum
            break;
        case 3:
            stream += QByteArray::fromHex("aa55000b3320") + QByteArray(8, char(random.bounded(256)));
            break;
        case 4:
            stream += QByteArray::fromHex("aa");
            break;
        default:
            stream += char(random.bounded(256));
            break;
        }
    }
    return stream + frame(0x03, QByteArray(1, '\0'));
}

// A connection open on a pseudo-terminal nobody answers, with its transfers requested.
class OpenLink
{
public:
    OpenLink()
        : m_master(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        m_opened = m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0
            && handle.open(QString::fromLocal8Bit(ptsname(m_master)));
        handle.send(QByteArray::fromHex("310101"));
        handle.send(QByteArray::fromHex("330101"));
    }
    ~OpenLink()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    bool isOpen() const { return m_opened; }

    SerialHandle handle { QStringLiteral("bench") };

private:
    int m_master;
    bool m_opened = false;
};

QList<QByteArray> bursts(const QByteArray &stream)
{
    QList<QByteArray> out;
    for (int at = 0; at < stream.size(); at += kBurst)
        out.append(stream.mid(at, kBurst));
    return out;
}

double fastestSeconds(const std::vector<double> &samples)
{
    return *std::min_element(samples.begin(), samples.end());
}

// Seconds for one plain pass over the bytes: the floor for touching them at all.
double baselineSeconds(const QList<QByteArray> &input, quint64 &sink)
{
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        quint64 sum = 0;
        for (const QByteArray &burst : input)
            for (char c : burst)
                sum += quint8(c);
        samples.push_back(timer.nsecsElapsed() / 1e9);
        sink += sum;
    }
    return fastestSeconds(samples);
}

template <typename Check> double decodeSeconds(const QList<QByteArray> &input, Check check)
{
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        OpenLink link;
        if (!link.isOpen()) {
            std::fprintf(stderr, "no pseudo-terminal to open\n");
            std::exit(1);
        }
        SerialHandle &handle = link.handle;
        QByteArray archive;
        QObject::connect(
            &handle, &SerialHandle::readFromDev, [&archive](const QByteArray &s) { archive = s; });
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray &burst : input)
            QMetaObject::invokeMethod(&handle, "handleRead_RX", Qt::DirectConnection,
                Q_ARG(QByteArray, burst), Q_ARG(QDateTime, QDateTime()));
        samples.push_back(timer.nsecsElapsed() / 1e9);
        if (!check(handle, archive)) {
            std::fprintf(stderr, "decoding gave the wrong result\n");
            std::exit(1);
        }
    }
    return fastestSeconds(samples);
}

// The frame splitter and the checks alone, as every byte received passes them.
double splitSeconds(const QList<QByteArray> &input)
{
    std::vector<double> samples;
    for (int round = 0; round < kRounds; ++round) {
        FrameSplitter splitter;
        int frames = 0;
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray &burst : input)
            for (const QByteArray &slice : splitter.feed(burst))
                frames += FrameCodec::checkFrame(slice) == FrameCodec::FrameCheck::Ok ? 1 : 0;
        samples.push_back(timer.nsecsElapsed() / 1e9);
        if (frames < 1) {
            std::fprintf(stderr, "the real frame behind the crafted headers did not come out\n");
            std::exit(1);
        }
    }
    return fastestSeconds(samples);
}

void report(const char *what, qint64 bytes, double seconds, double baseline)
{
    const double rate = bytes / seconds;
    std::printf("%-10s %9lld bytes  %8.2f ms  %8.1f MB/s  = %8.0f x link rate (target >= 1000x: %s)"
                "  baseline pass %8.1f MB/s, decoding costs %.1f x the baseline\n",
        what, static_cast<long long>(bytes), seconds * 1e3, rate / 1e6, rate / kLinkBytesPerSecond,
        rate / kLinkBytesPerSecond >= 1000 ? "met" : "MISSED", bytes / baseline / 1e6, seconds / baseline);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    quint64 sink = 0;

    constexpr int records = 2000;
    const QByteArray download = recordedDownload(records, 20);
    const QList<QByteArray> downloadBursts = bursts(download);
    const double downloadTime = decodeSeconds(downloadBursts, [](SerialHandle &, const QByteArray &bytes) {
        Archive_T archive(Qt::Uninitialized);
        return decodeArchive(bytes, &archive) && archive.measurements.size() == records
            && archive.measurements.last().readings.size() == 20;
    });
    report("download", download.size(), downloadTime, baselineSeconds(downloadBursts, sink));

    constexpr int pictureSide = 320; // 54 + 320 x 960 bytes: 300 KB
    const QByteArray pictures = pictureStream(3, pictureSide);
    const QList<QByteArray> pictureBursts = bursts(pictures);
    const double pictureTime = decodeSeconds(pictureBursts, [](SerialHandle &handle, const QByteArray &) {
        return handle.pictures().size() == 3 && handle.pictures().last() == bmpFile(pictureSide, 2);
    });
    report("pictures", pictures.size(), pictureTime, baselineSeconds(pictureBursts, sink));

    const QByteArray crafted = craftedHeaders(1024 * 1024);
    const QList<QByteArray> craftedBursts = bursts(crafted);
    report("crafted", crafted.size(), splitSeconds(craftedBursts), baselineSeconds(craftedBursts, sink));

    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
