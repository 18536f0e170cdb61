#pragma once

#include "bootloader.h"
#include "simdata.h"
#include "simframes.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

namespace sim {

// Faults of the instrument itself, each behind a command-line option (the line's are in
// LinkOptions): what a misbehaving or damaged instrument sends.
struct InstrumentFaults
{
    QSet<int> dropHeaders; // records whose header is never sent
    QSet<int> dropValues; // records whose values frame is never sent
    bool repeatEnd = false; // every end frame of records and pictures goes out twice
    int floodUnasked = 0; // frames answering nothing, sent after the first settings answer
    int floodLive = 0; // live readings sent at once after the first settings answer
    bool endlessValues = false; // the first records request gets one header, then values frames without end
    bool hugeBmp = false; // pictures and screenshots claim 16000 x 16000 pixels in their BMP headers
};

// What the instrument does with each request: bytes in, frames out. It knows nothing of ports
// or time apart from the moment bytes arrive, so tests can drive it byte by byte.
class Instrument
{
public:
    using Frames = QList<QByteArray>;
    using LogSink = std::function<void(const QString &)>;

    explicit Instrument(InstrumentMemory memory, DeviceSettings settings = {});

    void setLogSink(LogSink sink);
    void setFaults(const InstrumentFaults &faults) { this->faults = faults; }
    // A records request set the endless stream of values frames going (InstrumentFaults).
    bool isStreamingValues() const { return streamingValues; }
    // The next batch of that stream.
    Frames streamedValues() const;
    void stopStreaming() { streamingValues = false; }
    // Picture bytes per data frame; above 251 the frames become long frames.
    void setPictureChunkSize(int bytes) { pictureChunk = qMax(1, bytes); }

    Frames receive(const QByteArray &bytes, qint64 nowMs);
    Frames handle(const RequestFrame &request);
    // Frames due by the clock alone: the firmware upgrade's watchdog.
    Frames poll(qint64 nowMs) { return boot.poll(nowMs); }

    // Frames the instrument sends on its own.
    Frames liveReading(const QByteArray &text) const;
    Frames screenshot(const QString &fileName, const QByteArray &bmp) const;

    const DeviceSettings &settings() const { return current; }
    const InstrumentMemory &memory() const { return stored; }
    BootLoader &bootLoader() { return boot; }
    const BootLoader &bootLoader() const { return boot; }

private:
    using Handler = Frames (Instrument::*)(const QByteArray &data);

    Frames settingsRequest(const QByteArray &data);
    Frames recordRequest(const QByteArray &data);
    Frames pictureRequest(const QByteArray &data);
    Frames firmwareRequest(const QByteArray &data);
    Frames ignored(const QString &what, const QByteArray &data);

    Frames settingsFrame() const;
    bool changeSetting(quint8 which, const QByteArray &argument);
    void setScaleKind(quint8 kind);
    void setHardnessMaterial(quint8 material);
    void setUnit(quint8 unit);
    void resetLimitsForUnit();

    Frames recordsBetween(quint16 first, quint16 last);
    Frames recordRangeReport() const;
    Frames picturesBetween(quint16 first, quint16 last) const;
    Frames pictureRangeReport() const;
    Frames pictureFrames(const StoredPicture &picture) const;
    Frames dataChunks(quint8 command, const QByteArray &bytes) const;
    Frames afterFirstSettingsAnswer();
    QByteArray asSent(const QByteArray &bmp) const;

    void note(const QString &text) const;

    InstrumentMemory stored;
    DeviceSettings current;
    RequestReader reader;
    BootLoader boot;
    qint64 lastReceiveMs = 0;
    QHash<quint8, Handler> handlers;
    int pictureChunk = 512;
    InstrumentFaults faults;
    bool settingsAnswered = false;
    bool streamingValues = false;
    LogSink log;
};

} // namespace sim
