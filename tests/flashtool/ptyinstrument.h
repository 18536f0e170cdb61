#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The instrument's end of a pseudo-terminal, for tests and benchmarks that run
// flashtool against a scripted instrument: flashtool opens portPath(), the
// test writes and reads the master side.
class PtyInstrument
{
public:
    PtyInstrument();
    ~PtyInstrument();
    PtyInstrument(const PtyInstrument &) = delete;
    PtyInstrument &operator=(const PtyInstrument &) = delete;

    bool isValid() const { return master >= 0; }
    QString portPath() const { return slavePath; }
    int masterFd() const { return master; }

    bool write(const QByteArray &bytes);
    // Waits up to timeoutMs for the next complete frame from the PC (AA BB
    // short or AA 55 long with the length low byte first, sum checked); bytes
    // that cannot start a frame are collected in skipped(). With pumpEvents the
    // calling thread's Qt events run while waiting.
    std::optional<QByteArray> nextFrame(int timeoutMs, bool pumpEvents = true);
    // Everything received and not yet taken as a frame, after waiting quietMs.
    QByteArray drain(int quietMs, bool pumpEvents = true);
    QByteArray skipped() const { return skippedBytes; }

private:
    bool readAvailable(int waitMs);
    std::optional<QByteArray> takeFrame();

    int master = -1;
    QString slavePath;
    QByteArray buffer;
    QByteArray skippedBytes;
};

// Bitwise CRC-32/ISO-HDLC, independent of flashtool's table-driven one.
quint32 referenceCrc32(const QByteArray &bytes);
