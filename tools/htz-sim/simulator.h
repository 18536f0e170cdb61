#pragma once

#include "instrument.h"
#include "linkreader.h"
#include "linkwriter.h"
#include "ptymaster.h"
#include "recordgenerator.h"
#include "simoptions.h"

#include <QElapsedTimer>
#include <QObject>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace sim {

class Console;

// The running simulator: connects the instrument to the pseudo-terminal, the console and the
// timers, and waits for a program to open the line.
class Simulator : public QObject
{
    Q_OBJECT

public:
    Simulator(const SimOptions &options, InstrumentMemory memory, QObject *parent = nullptr);
    ~Simulator() override;

    // Opens the line and prints its path as the first line of standard output.
    bool start(QString *error);

private:
    void readRequests();
    void handleRequests(const QByteArray &bytes, qint64 arrivedNs);
    void stopReadingWhenDue();
    // readyNs: when the frames were due, on monotonicNs()'s clock.
    void send(const QList<QByteArray> &frames, qint64 readyNs);
    void watchUpgrade();
    void takeFirmware(const QByteArray &image, bool verified);
    void saveFirmware(const QByteArray &image, bool verified) const;
    // Reads the line once a program has opened it; live readings go out meanwhile.
    void watchLine();
    void watchForListener();
    void listenerGone();
    void sendLiveReading(const QByteArray &text);
    void sendScreenshot();
    void streamValues();
    void runCommand(const QString &line);
    void printStatus() const;
    bool makeLink(QString *error);
    void removeLink();
    void hangUp();
    void hangUpWhenRead();
    void comeBack();
    void leaveStaleAnswer();
    QList<QByteArray> holdBackLateEnd(const QList<QByteArray> &frames);
    void sendLateEnd();
    void note(const QString &text) const;
    void say(const QString &text) const;

    SimOptions options;
    PtyMaster port;
    Instrument instrument;
    LiveReadingSource liveSource;
    std::unique_ptr<LinkWriter> writer;
    LinkReader *reader;
    QSocketNotifier *readable = nullptr;
    QTimer *listenerWatch;
    QTimer *liveTimer;
    QTimer *upgradeWatch;
    Console *console;
    QElapsedTimer clock;
    QTimer *hangupCheck;
    QTimer *valuesStream;
    QElapsedTimer sinceLastFrame;
    QByteArray lastLiveText;
    int screenshotCount = 0;
    bool restartPending = false;
    bool readingStopped = false;
    bool linkMade = false;
    QTimer *lateEnd;
    QList<QByteArray> heldBack; // the late end frame and what follows it
};

} // namespace sim
