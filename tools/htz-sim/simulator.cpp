#include "simulator.h"

#include "atomicfile.h"
#include "console.h"
#include "messages.h"
#include "precisetimer.h"
#include "screenpictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>

namespace sim {

namespace {
constexpr int listenerWatchMs = 50;
constexpr int hangupCheckMs = 5;
constexpr qint64 hangupBlindWaitMs = 200; // when the unread bytes cannot be seen
constexpr qint64 hangupLongestWaitMs = 2000;
constexpr int upgradeWatchMs = 50;
constexpr int valuesStreamMs = 10;

// Steel, device D, downward, in the unit asked for, with that unit's full range as limits.
DeviceSettings startSettings(quint8 unit)
{
    DeviceSettings settings;
    settings.unit = unit;
    settings.scaleKind = scaleKindOfUnit(unit);
    const UnitRange range = unitRange(unit);
    settings.upperLimit = limitToWire(range.largest, unit);
    settings.lowerLimit = limitToWire(range.smallest, unit);
    return settings;
}
} // namespace

Simulator::Simulator(const SimOptions &options, InstrumentMemory memory, QObject *parent)
    : QObject(parent)
    , options(options)
    , instrument(std::move(memory), startSettings(options.unit))
    , liveSource(options.seed ^ 0x11FEu)
    , reader(new LinkReader(options.link.pace, this))
    , listenerWatch(new QTimer(this))
    , liveTimer(new QTimer(this))
    , upgradeWatch(new QTimer(this))
    , console(new Console(this))
    , hangupCheck(new QTimer(this))
    , valuesStream(new QTimer(this))
    , lateEnd(new QTimer(this))
{
    lateEnd->setSingleShot(true);
    lateEnd->setTimerType(Qt::PreciseTimer);
    connect(lateEnd, &QTimer::timeout, this, &Simulator::sendLateEnd);
    instrument.setPictureChunkSize(options.pictureChunk);
    if (options.playBlock)
        liveSource.playBlock(options.blockValue, options.blockScatter);
    instrument.setFaults(options.faults);
    instrument.setLogSink([this](const QString &text) { note(text); });
    instrument.bootLoader().setOptions(options.upgrade);
    if (!options.firmwareVersion.isEmpty())
        instrument.bootLoader().setFirmwareVersion(options.firmwareVersion);
    instrument.bootLoader().setImageSink(
        [this](const QByteArray &image, bool verified) { takeFirmware(image, verified); });
    connect(reader, &LinkReader::arrived, this, &Simulator::handleRequests);
    connect(upgradeWatch, &QTimer::timeout, this,
        [this] { send(instrument.poll(clock.elapsed()), monotonicNs()); });
    connect(listenerWatch, &QTimer::timeout, this, &Simulator::watchForListener);
    connect(hangupCheck, &QTimer::timeout, this, &Simulator::hangUpWhenRead);
    connect(valuesStream, &QTimer::timeout, this, &Simulator::streamValues);
    connect(liveTimer, &QTimer::timeout, this,
        [this] { sendLiveReading(liveSource.next(instrument.settings())); });
    connect(console, &Console::command, this, &Simulator::runCommand);
    connect(console, &Console::endOfInput, this, [this] {
        if (this->options.exitOnEof)
            QCoreApplication::exit(0);
    });
    clock.start();
}

// The link goes before the line closes, so nobody opens its name once the line is gone.
Simulator::~Simulator()
{
    removeLink();
}

bool Simulator::start(QString *error)
{
    if (!port.open(error)) {
        *error = QStringLiteral("cannot open a pseudo-terminal: ") + *error;
        return false;
    }
    if (!makeLink(error))
        return false;
    if (options.staleOnOpen)
        leaveStaleAnswer();
    std::printf("%s\n", qPrintable(port.slavePath()));
    std::fflush(stdout);

    writer = std::make_unique<LinkWriter>(&port, options.link);
    writer->setLogSink([this](const QString &text) { note(text); });
    connect(writer.get(), &LinkWriter::listenerLost, this, &Simulator::listenerGone);
    connect(writer.get(), &LinkWriter::frameLimitReached, this, &Simulator::hangUp);

    watchLine();
    note(QStringLiteral("%1 records, %2 pictures on %3")
             .arg(instrument.memory().records.size())
             .arg(instrument.memory().pictures.size())
             .arg(port.slavePath()));
    return true;
}

void Simulator::watchLine()
{
    readable = new QSocketNotifier(port.fd(), QSocketNotifier::Read, this);
    readable->setEnabled(false);
    connect(readable, &QSocketNotifier::activated, this, &Simulator::readRequests);
    // Nobody has the line open yet; a closed slave makes the master permanently readable, so it
    // is watched on a slow timer until a program opens it.
    listenerWatch->start(listenerWatchMs);
    if (options.liveIntervalMs > 0)
        liveTimer->start(options.liveIntervalMs);
}

void Simulator::watchForListener()
{
    if (!port.listenerPresent() || readingStopped)
        return;
    listenerWatch->stop();
    readable->setEnabled(true);
    note(QStringLiteral("line opened"));
}

void Simulator::readRequests()
{
    QByteArray bytes;
    const PtyMaster::Io io = port.read(&bytes);
    reader->take(bytes);
    if (io == PtyMaster::Io::NoListener)
        listenerGone();
}

void Simulator::handleRequests(const QByteArray &bytes, qint64 arrivedNs)
{
    if (options.verbose)
        note(QStringLiteral("received %1").arg(QString::fromLatin1(bytes.toHex(' '))));
    send(instrument.receive(bytes, clock.elapsed()), arrivedNs);
    stopReadingWhenDue();
}

// The line stays open and the instrument keeps asking, but nothing more is read: the
// program's writes fill the line until they can go no further.
void Simulator::stopReadingWhenDue()
{
    if (options.stopReadingAfterBlocks <= 0 || readingStopped
        || instrument.bootLoader().blocksReceived() < options.stopReadingAfterBlocks)
        return;
    readingStopped = true;
    readable->setEnabled(false);
    note(QStringLiteral("no longer reading the line"));
}

void Simulator::send(const QList<QByteArray> &frames, qint64 readyNs)
{
    writer->send(holdBackLateEnd(frames), readyNs);
    if (instrument.isStreamingValues() && !valuesStream->isActive())
        valuesStream->start(valuesStreamMs);
    watchUpgrade();
    if (restartPending && !hangupCheck->isActive()) {
        note(QStringLiteral("restarting with the new firmware"));
        hangUp();
    }
}

// The watchdog timer runs only while an upgrade waits for blocks, so an idle simulator stays idle.
void Simulator::watchUpgrade()
{
    if (!instrument.bootLoader().upgradeRunning())
        upgradeWatch->stop();
    else if (!upgradeWatch->isActive())
        upgradeWatch->start(upgradeWatchMs);
}

// Once the last block is in. After a verified image the instrument restarts, which takes its
// USB port away: with --restart-after-upgrade or --return-after the line hangs up once the
// answer is out.
void Simulator::takeFirmware(const QByteArray &image, bool verified)
{
    saveFirmware(image, verified);
    restartPending = verified && (options.restartAfterUpgrade || options.returnAfterMs > 0);
}

void Simulator::saveFirmware(const QByteArray &image, bool verified) const
{
    if (options.saveFirmware.isEmpty())
        return;
    QString error;
    if (!writeFileAtomically(options.saveFirmware, image, &error)) {
        say(QStringLiteral("cannot write the firmware image to %1: %2").arg(options.saveFirmware, error));
        return;
    }
    note(QStringLiteral("%1 image of %2 bytes written to %3")
             .arg(verified ? QStringLiteral("verified") : QStringLiteral("failed"))
             .arg(image.size())
             .arg(options.saveFirmware));
}

// More of the endless values frames whenever the line has taken the last batch.
void Simulator::streamValues()
{
    if (writer->isIdle())
        writer->send(instrument.streamedValues());
}

void Simulator::listenerGone()
{
    if (!readable->isEnabled())
        return;
    readable->setEnabled(false);
    valuesStream->stop();
    instrument.stopStreaming();
    reader->dropPending();
    writer->dropPending();
    heldBack.clear();
    lateEnd->stop();
    listenerWatch->start(listenerWatchMs);
    note(QStringLiteral("line closed"));
}

// The answer to a request of an earlier program that nobody read: a pseudo-terminal keeps it
// for whoever opens the line next. Its unit differs from the instrument's, so it shows.
void Simulator::leaveStaleAnswer()
{
    const QByteArray stale = messages::settingsBlock(startSettings(options.unit == 1 ? 4 : 1));
    int written = 0;
    port.write(stale.constData(), stale.size(), &written);
    note(QStringLiteral("%1 byte(s) of an old settings answer left in the line").arg(written));
}

// With --late-end the end frame of a record transfer waits; the instrument answers one request
// after another, so whatever it sends later waits behind it.
QList<QByteArray> Simulator::holdBackLateEnd(const QList<QByteArray> &frames)
{
    if (options.lateEndMs <= 0)
        return frames;
    if (!heldBack.isEmpty()) {
        heldBack += frames;
        return {};
    }
    const int end = frames.indexOf(messages::recordsEnd());
    if (end < 0)
        return frames;
    heldBack = frames.mid(end);
    lateEnd->start(options.lateEndMs);
    return frames.mid(0, end);
}

void Simulator::sendLateEnd()
{
    QList<QByteArray> frames = heldBack;
    heldBack.clear();
    const QByteArray endFrame = frames.takeFirst();
    note(QStringLiteral("end frame sent %1 ms late").arg(options.lateEndMs));
    writer->send(QList<QByteArray> { endFrame } + holdBackLateEnd(frames));
}

void Simulator::sendLiveReading(const QByteArray &text)
{
    lastLiveText = text;
    if (!port.listenerPresent()) {
        note(QStringLiteral("live reading %1 not sent: nobody listening")
                 .arg(QString::fromLatin1(text.trimmed())));
        return;
    }
    note(QStringLiteral("live reading %1").arg(QString::fromLatin1(text.trimmed())));
    writer->send(instrument.liveReading(text));
}

void Simulator::sendScreenshot()
{
    if (!port.listenerPresent()) {
        say(QStringLiteral("screenshot not sent: nobody listening"));
        return;
    }
    const QString name = QStringLiteral("SCREEN%1.BMP").arg(++screenshotCount, 2, 10, QLatin1Char('0'));
    const QByteArray bmp = liveScreenDump(instrument.settings(), lastLiveText, QDateTime::currentDateTime());
    note(QStringLiteral("screenshot %1, %2 bytes").arg(name).arg(bmp.size()));
    writer->send(instrument.screenshot(name, bmp));
}

void Simulator::runCommand(const QString &line)
{
    const QString verb = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QString argument = line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
    if (verb == QLatin1String("live"))
        sendLiveReading(argument.isEmpty() ? liveSource.next(instrument.settings())
                                           : fitDisplayText(argument.toLatin1()));
    else if (verb == QLatin1String("screenshot"))
        sendScreenshot();
    else if (verb == QLatin1String("status"))
        printStatus();
    else if (verb == QLatin1String("quit"))
        QCoreApplication::exit(0);
    else
        say(QStringLiteral("unknown command \"%1\"; commands: live [TEXT], screenshot, status, quit")
                .arg(line));
}

void Simulator::printStatus() const
{
    const DeviceSettings &s = instrument.settings();
    say(QStringLiteral(
        "kind %1, material %2, device %3, direction %4, impacts %5, unit %6, limits %7/%8 (wire); "
        "%9 records, %10 pictures; %11; line %12, %13 frames sent")
            .arg(s.scaleKind)
            .arg(s.material)
            .arg(s.impactDevice)
            .arg(s.impactDirection)
            .arg(s.impacts)
            .arg(s.unit)
            .arg(s.upperLimit)
            .arg(s.lowerLimit)
            .arg(instrument.memory().records.size())
            .arg(instrument.memory().pictures.size())
            .arg(instrument.bootLoader().describe())
            .arg(port.listenerPresent() ? QStringLiteral("open") : QStringLiteral("not open"))
            .arg(writer ? writer->framesSent() : 0));
}

// A link left by a simulator that was killed is replaced; any other file is left alone.
bool Simulator::makeLink(QString *error)
{
    if (options.linkPath.isEmpty())
        return true;
    const QFileInfo existing(options.linkPath);
    const bool foreign = existing.exists() && !existing.isSymLink();
    if (existing.isSymLink())
        QFile::remove(options.linkPath);
    if (foreign || !QFile::link(port.slavePath(), options.linkPath)) {
        *error = QStringLiteral("cannot make the link %1 to the line%2")
                     .arg(options.linkPath,
                         foreign ? QStringLiteral(": a file of that name exists") : QString());
        return false;
    }
    linkMade = true;
    return true;
}

void Simulator::removeLink()
{
    if (linkMade)
        QFile::remove(options.linkPath);
    linkMade = false;
}

void Simulator::hangUp()
{
    note(QStringLiteral("hanging up after %1 frames").arg(writer->framesSent()));
    readable->setEnabled(false);
    listenerWatch->stop();
    liveTimer->stop();
    sinceLastFrame.start();
    hangupCheck->start(hangupCheckMs);
}

void Simulator::hangUpWhenRead()
{
    const int unread = port.unreadBySlave();
    const qint64 waited = sinceLastFrame.elapsed();
    if (unread > 0 && waited < hangupLongestWaitMs)
        return;
    if (unread < 0 && waited < hangupBlindWaitMs)
        return;
    // A restart lets its last answer out first (a paced line may still hold it); a frame limit
    // drops what is left on purpose.
    if (restartPending && !writer->isIdle() && waited < hangupLongestWaitMs)
        return;
    hangupCheck->stop();
    removeLink();
    port.close();
    note(QStringLiteral("hung up"));
    if (restartPending && options.returnAfterMs > 0) {
        restartPending = false;
        QTimer::singleShot(options.returnAfterMs, this, &Simulator::comeBack);
        return;
    }
    QCoreApplication::exit(0);
}

// The restarted instrument enumerates again: a new line, named on standard output like the first,
// behind the same link name.
void Simulator::comeBack()
{
    QString error;
    if (!port.open(&error) || !makeLink(&error)) {
        say(QStringLiteral("cannot come back after the restart: %1").arg(error));
        QCoreApplication::exit(1);
        return;
    }
    std::printf("%s\n", qPrintable(port.slavePath()));
    std::fflush(stdout);
    reader->dropPending();
    writer->dropPending();
    delete readable;
    watchLine();
    note(QStringLiteral("back on %1 with firmware version %2")
             .arg(port.slavePath(), QString::fromLatin1(instrument.bootLoader().firmwareVersion())));
}

void Simulator::note(const QString &text) const
{
    if (options.verbose)
        say(text);
}

void Simulator::say(const QString &text) const
{
    std::fprintf(stderr, "htz-sim: %s\n", qPrintable(text));
}

} // namespace sim
