#include "watchcommand.h"

#include "appsettings.h"
#include "atomicfile.h"
#include "clioutput.h"
#include "command.h"
#include "datfile.h"
#include "devicecommand.h"
#include "exportcommand.h"
#include "linksession.h"
#include "outcomelanguage.h"
#include "portdiscovery.h"
#include "portpoll.h"
#include "readingexport.h"
#include "recordcodec.h"
#include "recorddownload.h"
#include "recordfetch.h"
#include "regularfile.h"
#include "serialhandle.h"
#include "stopsignals.h"
#include "watchstate.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <cstdio>

namespace {

const char HelpText[]
    = "Usage: htz-cli watch --dir DIR [--csv] [--xlsx] [--pdf] [--language zh|en] [--port PATH]\n"
      "                     [--timeout SECONDS]\n"
      "\n"
      "Waits for the instrument and, each time it is plugged in, downloads the records it has\n"
      "not downloaded before into a new file DIR/records-DATE.dat (-2, -3, ... when that name\n"
      "is taken; no file is ever overwritten), with the exports asked for beside it. Then it\n"
      "waits for the next plug-in, until stopped with Ctrl+C or SIGTERM.\n"
      "The last record downloaded is kept in DIR/htz-watch.json: the first time every record\n"
      "is downloaded, after that only those numbered above it. A download that is interrupted\n"
      "or stays incomplete saves nothing and is tried again at the next plug-in; one whose\n"
      "files are not all written (a full disk) is downloaded again with all its files.\n"
      "One line on standard output for each event.\n"
      "\n"
      "  --dir DIR             where the files go (made when missing)\n"
      "  --csv                 each download's readings as DATE.csv too (see 'export --csv')\n"
      "  --xlsx                each download as an Excel workbook DATE.xlsx too\n"
      "  --pdf                 a PDF test report for each record, DATE-record-NUMBER.pdf\n"
      "  --language zh|en      the language of the archive names and reports (default: the\n"
      "                        system's, as HTZ-710 chooses it)\n"
      "  -p, --port PATH       watch this port (default: the instrument's USB identifiers\n"
      "                        of config.ini, as HTZ-710 finds it)\n"
      "  --timeout SECONDS     give up a download that makes no progress this long (default 5)\n"
      "  -h, --help            this help\n"
      "\n"
      "Exit status: 0 stopped by a signal, 1 DIR cannot be written or its state file cannot be\n"
      "used, 2 wrong usage.\n";

const QString CommandName = QStringLiteral("watch");
const QString StateFileName = QStringLiteral("htz-watch.json");
constexpr int PollMs = 1000;

struct WatchRequest
{
    DeviceOptions device;
    QString dir;
    bool csv = false;
    bool xlsx = false;
    bool pdf = false;
    int language = SettingsLanguage::Chinese;
};

int parse(const QStringList &arguments, WatchRequest *request)
{
    QCommandLineParser parser;
    const QCommandLineOption dirOption(QStringLiteral("dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption csvOption(QStringLiteral("csv"));
    const QCommandLineOption xlsxOption(QStringLiteral("xlsx"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"));
    parser.addOptions({ dirOption, csvOption, xlsxOption, pdfOption, languageOption() });
    if (const int exit
        = parseDeviceCommand(parser, CommandName, QString::fromUtf8(HelpText), arguments, &request->device);
        exit >= 0)
        return exit;
    if (parser.value(dirOption).isEmpty())
        return usageError(CommandName, QStringLiteral("needs a folder: --dir DIR"));
    request->dir = parser.value(dirOption);
    request->csv = parser.isSet(csvOption);
    request->xlsx = parser.isSet(xlsxOption);
    request->pdf = parser.isSet(pdfOption);
    request->language = chosenLanguage(parser, CommandName, defaultLanguage(QLocale::system()));
    if (request->language < 0)
        return ExitUsage;
    return -1;
}

// One event, one line, with the time it happened: the output is a log.
void event(const QString &text)
{
    printOut(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text
        + QLatin1Char('\n'));
    std::fflush(stdout);
}

// "12-40", or "12" for one record.
QString numbersText(const Archive_T &archive)
{
    const QString first = archive.measurements.first().name;
    const QString last = archive.measurements.last().name;
    return first == last ? first : first + QLatin1Char('-') + last;
}

// The record the state names, as the instrument holds it now: the same record when its time
// and count of readings are the ones downloaded.
bool isTheRecordDownloaded(const Measurement_T &measurement, const WatchState_T &state)
{
    return measurement.name == QString::number(state.lastNumber)
        && measurement.readings.size() == state.lastReadings
        && (!state.lastTime.isValid() || measurement.time == state.lastTime);
}

// The record asked for only to check it is not saved again: the archive is named and dated
// after the first record it holds.
void nameAfterFirstRecord(Archive_T *archive)
{
    if (archive->measurements.isEmpty())
        return;
    archive->time = archive->measurements.first().time;
    archive->name = RecordDownload::archiveName(archive->time);
}

class Watch
{
public:
    explicit Watch(const WatchRequest &request)
        : m_request(request)
        , m_dir(request.dir)
        , m_ids(instrumentIds())
        , m_ports(&systemSerialPorts, &systemPortsStamp)
    {
        QObject::connect(&m_stopSignals, &StopSignals::stopRequested, &m_stopSignals, [this] { stop(); });
    }

    bool prepare();
    void run();

private:
    void stop();
    bool pause(int ms);
    bool waitAndServe();
    bool serve(const QString &port, QString *lastProblem);
    bool download(SerialHandle &handle, LinkSession &session);
    std::optional<Archive_T> fetch(SerialHandle &handle, LinkSession &session, const QByteArray &request);
    bool save(const Archive_T &archive);
    QStringList outputPaths(const QString &base, const Archive_T &archive) const;
    QString freeBaseName(const Archive_T &archive) const;
    bool writeExports(const QString &base, const Archive_T &archive, QStringList *events);
    bool writeState(const Archive_T &archive, QStringList *events);

    WatchRequest m_request;
    QDir m_dir;
    DeviceIds_T m_ids;
    WatchState_T m_state;
    AppSettings m_reportSettings;
    QTranslator m_translator;
    // Looked at once a second: no connection object (its state timer would wake the process
    // 50 times a second), only the cached port list.
    PortListCache m_ports;
    StopSignals m_stopSignals;
    bool m_stopping = false;
    QEventLoop *m_waiting = nullptr;
    LinkSession *m_session = nullptr;
};

// The folder, the state file and the language are checked before anything waits: a folder
// that takes no files is found now, not at the first download.
bool Watch::prepare()
{
    if (!m_dir.mkpath(QStringLiteral("."))) {
        fail(QStringLiteral("%1: cannot make the folder").arg(m_request.dir));
        return false;
    }
    AtomicFile probe(m_dir.filePath(QStringLiteral(".htz-watch-probe")));
    if (!probe.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("%1: cannot write in the folder: %2").arg(m_request.dir, probe.errorString()));
        return false;
    }
    probe.discard();
    const QString statePath = m_dir.filePath(StateFileName);
    if (QFileInfo::exists(statePath) || QFileInfo(statePath).isSymLink()) {
        std::optional<WatchState_T> state;
        QFile stateFile;
        if (openRegularFile(&stateFile, statePath) && stateFile.size() < 65536)
            state = decodeWatchState(stateFile.readAll());
        if (!state) {
            fail(QStringLiteral("%1: not a state file of watch; remove it to download every record again")
                     .arg(statePath));
            return false;
        }
        m_state = *state;
    }
    // The archive names are in this language too, with or without exports.
    return reportSettings(QString(), &m_reportSettings) && installLanguage(m_request.language, &m_translator);
}

void Watch::run()
{
    while (!m_stopping) {
        event(m_request.device.port.isEmpty()
                ? QStringLiteral("waiting for the instrument (USB %1:%2)")
                      .arg(m_ids.vendorId, 4, 16, QLatin1Char('0'))
                      .arg(m_ids.productId, 4, 16, QLatin1Char('0'))
                : QStringLiteral("waiting for the instrument on %1").arg(portPath(m_request.device.port)));
        waitAndServe();
    }
    event(QStringLiteral("stopped"));
}

void Watch::stop()
{
    m_stopping = true;
    if (m_session)
        m_session->fail(QStringLiteral("stopped"));
    if (m_waiting)
        m_waiting->quit();
}

// False once stopped.
bool Watch::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    m_waiting = &loop;
    if (!m_stopping)
        loop.exec();
    m_waiting = nullptr;
    return !m_stopping;
}

// Until the instrument is there and has been served; false when stopped.
bool Watch::waitAndServe()
{
    QString lastProblem; // a port that does not open is said once, not every second
    while (pause(PollMs)) {
        const QStringList ports
            = presentInstrumentPorts(m_ports, m_request.device.port, m_ids.vendorId, m_ids.productId);
        if (ports.isEmpty())
            lastProblem.clear();
        else if (serve(ports.first(), &lastProblem))
            return true;
    }
    return false;
}

// One appearance of the instrument: its new records, then nothing until it goes. False when
// the port did not open.
bool Watch::serve(const QString &port, QString *lastProblem)
{
    LinkSession session(m_request.device.timeoutMs);
    SerialHandle handle(QStringLiteral("htz-cli watch"));
    handle.setPortOverride(port);
    handle.setStallTimeout(m_request.device.timeoutMs);
    SerialHandle::ConnectResult result = SerialHandle::ConnectResult::NoDevice;
    const QString workerError = workerErrorDuring(&handle, [&] { result = handle.connectDevice(0, 0); });
    if (result != SerialHandle::ConnectResult::Connected) {
        const QString problem = openFailure(port, workerError);
        if (problem != *lastProblem && QFileInfo::exists(portPath(port)))
            event(problem);
        *lastProblem = problem;
        return false;
    }
    m_session = &session;
    QObject::connect(
        &handle, &SerialHandle::updateCOMInfo, &handle, [&session](int open) { session.portState(open); });
    event(QStringLiteral("connected on %1").arg(portPath(port)));
    if (download(handle, session)) {
        // Connected until unplugged: the same records are not fetched twice on one plug-in.
        session.stopSilenceWatch();
        session.runUntilFinished();
    }
    m_session = nullptr;
    if (!m_stopping)
        event(QStringLiteral("unplugged"));
    handle.disconnectDevice();
    return true;
}

// False when the connection ended on its way (unplugged, stopped).
bool Watch::download(SerialHandle &handle, LinkSession &session)
{
    handle.clearReaddataList();
    StoredRange stored;
    if (!askForStoredRange(handle, session, &stored)) {
        if (!m_stopping && handle.isOpen())
            event(QStringLiteral("failed: %1; tried again at the next plug-in").arg(session.error()));
        return false;
    }
    handle.clearReaddataList();
    if (stored.end <= 0) {
        event(QStringLiteral("nothing new: the instrument holds no records"));
        return true;
    }
    const QByteArray all = QByteArray::fromHex("310101");
    const bool fromLast = m_state.hasRecord() && stored.end >= m_state.lastNumber;
    if (m_state.hasRecord() && !fromLast)
        event(QStringLiteral("the instrument's numbers start again (it holds up to %1, %2 was downloaded): "
                             "downloading every record")
                  .arg(stored.end)
                  .arg(m_state.lastNumber));
    // From the last record downloaded on: it tells whether the instrument still holds it.
    const NumberRange range { quint16(m_state.lastNumber < 0 ? 0 : m_state.lastNumber), quint16(stored.end) };
    std::optional<Archive_T> archive = fetch(handle, session, fromLast ? rangeRequest('\x31', range) : all);
    if (!archive)
        return !session.failed();
    if (fromLast) {
        if (!archive->measurements.isEmpty()
            && isTheRecordDownloaded(archive->measurements.first(), m_state)) {
            archive->measurements.removeFirst();
            nameAfterFirstRecord(&*archive);
        } else {
            event(QStringLiteral("record %1 is not the one downloaded (the instrument's memory was cleared): "
                                 "downloading every record")
                      .arg(m_state.lastNumber));
            handle.clearReaddataList();
            archive = fetch(handle, session, all);
            if (!archive)
                return !session.failed();
        }
    }
    if (archive->measurements.isEmpty()) {
        event(QStringLiteral("nothing new (last record downloaded: %1)").arg(m_state.lastNumber));
        return true;
    }
    save(*archive);
    return true;
}

// The records of one request when every one arrived whole; none after saying what went wrong.
std::optional<Archive_T> Watch::fetch(SerialHandle &handle, LinkSession &session, const QByteArray &request)
{
    const FetchedRecords fetched = fetchRecords(handle, session, request);
    if (!fetched.outcome) {
        if (!m_stopping)
            event(QStringLiteral("failed: %1; tried again at the next plug-in").arg(session.error()));
        return std::nullopt;
    }
    const TransferOutcome_T &outcome = *fetched.outcome;
    if (!outcome.isComplete()) {
        if (!m_stopping)
            event(QStringLiteral("%1: %2; nothing saved, tried again at the next plug-in")
                      .arg(outcome.result == TransferResult::Interrupted ? QStringLiteral("interrupted")
                                                                         : QStringLiteral("incomplete"),
                          cliWording(m_request.device.timeoutMs).records(outcome)));
        return std::nullopt;
    }
    Archive_T archive(Qt::Uninitialized);
    if (outcome.received > 0 && !decodeArchive(fetched.archive, &archive)) {
        event(QStringLiteral(
            "failed: the downloaded records could not be read back; tried again at the next plug-in"));
        return std::nullopt;
    }
    return archive;
}

// The records in a file of their own, then the exports, then the state: it moves only once
// every file of the download is written, so a download that left a file out (a full disk)
// comes again, whole, at the next plug-in. The events follow once the state is settled, so
// that a script reading them finds the state file as they say.
bool Watch::save(const Archive_T &archive)
{
    const QString base = freeBaseName(archive);
    const QString datPath = base + QStringLiteral(".dat");
    QString error;
    if (!writeDatFile(datPath, { archive }, &error)) {
        event(QStringLiteral("failed: %1: cannot write the file: %2; tried again at the next plug-in")
                  .arg(datPath, error));
        return false;
    }
    QStringList events { QStringLiteral("downloaded %1 records %2 to %3")
                             .arg(archive.measurements.size())
                             .arg(numbersText(archive), datPath) };
    const bool complete = writeExports(base, archive, &events);
    if (!complete)
        events << QStringLiteral("not every file written: records %1 come again at the next plug-in")
                      .arg(numbersText(archive));
    const bool saved = complete && writeState(archive, &events);
    for (const QString &text : qAsConst(events))
        event(text);
    return saved;
}

bool Watch::writeState(const Archive_T &archive, QStringList *events)
{
    const Measurement_T &last = archive.measurements.last();
    WatchState_T state;
    state.lastNumber = last.name.toInt();
    state.lastTime = last.time;
    state.lastReadings = last.readings.size();
    QString error;
    if (!writeFileAtomically(m_dir.filePath(StateFileName), encodeWatchState(state), &error)) {
        *events << QStringLiteral("failed: %1: cannot write the state: %2; these records come again at the "
                                  "next plug-in")
                       .arg(m_dir.filePath(StateFileName), error);
        return false;
    }
    m_state = state;
    return true;
}

// A per-record report's file: "-record-" keeps it apart from the next download's "-2".
QString reportPath(const QString &base, const Measurement_T &measurement)
{
    return QStringLiteral("%1-record-%2.pdf").arg(base, measurement.name);
}

// Every file a save of the archive under this base name writes.
QStringList Watch::outputPaths(const QString &base, const Archive_T &archive) const
{
    QStringList paths { base + QStringLiteral(".dat") };
    if (m_request.csv)
        paths << base + QStringLiteral(".csv");
    if (m_request.xlsx)
        paths << base + QStringLiteral(".xlsx");
    if (m_request.pdf) {
        for (const Measurement_T &measurement : archive.measurements)
            paths << reportPath(base, measurement);
    }
    return paths;
}

// DIR/records-DATE, with -2, -3, ... until none of the files the save writes is there.
QString Watch::freeBaseName(const Archive_T &archive) const
{
    const QString dated
        = m_dir.filePath(QStringLiteral("records-") + QDate::currentDate().toString(Qt::ISODate));
    QString base = dated;
    const auto taken = [&](const QString &candidate) {
        const QStringList paths = outputPaths(candidate, archive);
        return std::any_of(
            paths.begin(), paths.end(), [](const QString &path) { return QFileInfo::exists(path); });
    };
    for (int suffix = 2; taken(base); ++suffix)
        base = dated + QStringLiteral("-%1").arg(suffix);
    return base;
}

// Every export asked for, each outcome an event, a failure included; false when one failed
// (the records are safe in the .dat file).
bool Watch::writeExports(const QString &base, const Archive_T &archive, QStringList *events)
{
    bool complete = true;
    const auto said = [&](bool written, const QString &path, const QString &error) {
        *events << (written ? QStringLiteral("wrote %1").arg(path) : QStringLiteral("failed: %1").arg(error));
        complete = complete && written;
    };
    QString error;
    if (m_request.csv) {
        const QString path = base + QStringLiteral(".csv");
        QString why;
        const bool written = writeReadingsCsv(path, { archive }, CsvDialect::Standard, &why);
        said(written, path, QStringLiteral("%1: cannot write the CSV file: %2").arg(path, why));
    }
    if (m_request.xlsx) {
        const QString path = base + QStringLiteral(".xlsx");
        said(writeWorkbook(path, { archive }, &error), path, error);
    }
    if (!m_request.pdf)
        return complete;
    for (const Measurement_T &measurement : archive.measurements) {
        const QString path = reportPath(base, measurement);
        said(writeReport(path, measurement, m_reportSettings, &error), path, error);
    }
    return complete;
}

} // namespace

int runWatch(const QStringList &arguments)
{
    WatchRequest request;
    const int parsed = parse(arguments, &request);
    if (parsed >= 0)
        return parsed;
    Watch watch(request);
    if (!watch.prepare())
        return ExitFailure;
    watch.run();
    return ExitOk;
}
