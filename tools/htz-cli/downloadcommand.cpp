#include "downloadcommand.h"

#include "clioutput.h"
#include "command.h"
#include "datfile.h"
#include "datinput.h"
#include "deviceoptions.h"
#include "linksession.h"
#include "recordcodec.h"
#include "serialhandle.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

const char HelpText[]
    = "Usage: htz-cli download [--port PATH] [--range A-B] -o OUT.dat [--append] [--timeout SECONDS]\n"
      "\n"
      "Downloads the records stored on the instrument, all of them or those numbered A to B,\n"
      "into OUT.dat as one archive, named as HTZ-710 names a download (\"从设备上传\" and the\n"
      "date of the first record). The file is written only once the download is complete:\n"
      "an interrupted download leaves OUT.dat as it was.\n"
      "\n"
      "  -p, --port PATH       the instrument's serial port (default: the first free port\n"
      "                        with the instrument's USB identifiers)\n"
      "  --range A-B           only the records numbered A to B (or N: only record N)\n"
      "  -o, --output OUT.dat  the file to write\n"
      "  --append              add the archive to the archives already in OUT.dat\n"
      "  --timeout SECONDS     give up when the instrument stays silent this long\n"
      "                        (default 5)\n"
      "  -h, --help            this help\n"
      "\n"
      "Exit status: 0 done, 1 the port or the instrument failed or the file could not be\n"
      "written (one line on stderr), 2 wrong usage.\n";

struct DownloadRequest : TransferOptions
{
    QString output;
    bool append = false;
};

// The stored numbers the instrument reported, when it did.
struct StoredRange
{
    bool known = false;
    int start = 0;
    int end = 0;
};

int parse(const QStringList &arguments, DownloadRequest *request)
{
    const QString command = QStringLiteral("download");
    QCommandLineParser parser;
    addTransferOptions(parser);
    const QCommandLineOption outputOption(
        { QStringLiteral("o"), QStringLiteral("output") }, QString(), QStringLiteral("OUT.dat"));
    const QCommandLineOption appendOption(QStringLiteral("append"));
    parser.addOptions({ outputOption, appendOption });
    bool helped = false;
    if (!parseCommandLine(parser, command, QString::fromUtf8(HelpText), arguments, &helped))
        return ExitUsage;
    if (helped)
        return ExitOk;
    if (!readTransferOptions(parser, command, request))
        return ExitUsage;
    if (parser.value(outputOption).isEmpty())
        return usageError(command, QStringLiteral("needs an output file: -o OUT.dat"));
    request->output = parser.value(outputOption);
    request->append = parser.isSet(appendOption);
    return -1;
}

// The main program asks for the stored numbers (31 01 02) before it asks for a range (31 02).
bool askForStoredRange(SerialHandle &handle, LinkSession &session, StoredRange *stored)
{
    const QMetaObject::Connection report
        = QObject::connect(&handle, &SerialHandle::updateStartEndNumber, &handle, [&](int start, int end) {
              *stored = { true, start, end };
              session.finish();
          });
    handle.send(QByteArray::fromHex("310102"));
    const bool reported = session.run();
    QObject::disconnect(report);
    return reported;
}

QString noRecordsMessage(const DownloadRequest &request, const StoredRange &stored)
{
    if (!request.range)
        return QStringLiteral("the instrument holds no records");
    QString message
        = QStringLiteral("the instrument holds no records numbered %1").arg(rangeText(*request.range));
    if (stored.known && stored.end > 0)
        message += QStringLiteral(" (it holds %1 to %2)").arg(stored.start).arg(stored.end);
    return message;
}

int save(const DownloadRequest &request, const Archive_T &archive)
{
    QList<Archive_T> archives;
    if (request.append && QFileInfo::exists(request.output) && !loadDatFile(request.output, &archives))
        return ExitFailure;
    archives.append(archive);
    QString error;
    if (!writeDatFile(request.output, archives, &error))
        return fail(QStringLiteral("%1: cannot write the file: %2").arg(request.output, error));
    printOut(QStringLiteral("%1: %2 record(s), numbers %3 to %4, as archive %5\n")
                 .arg(request.output)
                 .arg(archive.measurements.size())
                 .arg(archive.measurements.first().name, archive.measurements.last().name, archive.name));
    return ExitOk;
}

} // namespace

int runDownload(const QStringList &arguments)
{
    DownloadRequest request;
    const int parsed = parse(arguments, &request);
    if (parsed >= 0)
        return parsed;
    // The session outlives the connection whose signals it receives.
    LinkSession session(request.device.timeoutMs);
    SerialHandle handle(QStringLiteral("htz-cli"));
    if (!connectInstrument(handle, session, request.device))
        return ExitFailure;
    QByteArray downloaded;
    QObject::connect(&handle, &SerialHandle::updateStartEndNumber, &handle, [&] { session.heard(); });
    QObject::connect(&handle, &SerialHandle::printMsg, &handle, [&] { session.heard(); });

    handle.clearReaddataList();
    StoredRange stored;
    if (request.range) {
        if (!askForStoredRange(handle, session, &stored))
            return fail(session.error());
        // Whatever came with the report is not part of the range.
        handle.clearReaddataList();
    }
    QObject::connect(&handle, &SerialHandle::readFromDev, &handle, [&](const QByteArray &archive) {
        downloaded = archive;
        session.finish();
    });
    handle.send(request.range ? rangeRequest('\x31', *request.range) : QByteArray::fromHex("310101"));
    if (!session.run())
        return fail(session.error());

    Archive_T archive(Qt::Uninitialized);
    if (!decodeArchive(downloaded, &archive))
        return fail(QStringLiteral("the downloaded records could not be read back"));
    if (archive.measurements.isEmpty())
        return fail(noRecordsMessage(request, stored));
    return save(request, archive);
}
