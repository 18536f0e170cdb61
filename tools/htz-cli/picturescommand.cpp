/*
 * Implements the pictures command. It parses the transfer options and --dir, connects to the
 * instrument and, when a range is given, first asks for the stored numbers. It then downloads the
 * pictures and writes each as a new file. The SerialHandle holds the received pictures and their
 * record numbers as lists matched by index, and savePictures writes them in that order. Whole
 * pictures are saved even when the exchange ended incomplete or some were refused; the exit status
 * then still reports the failure.
 */
#include "picturescommand.h"

#include "appsettings.h"
#include "clioutput.h"
#include "command.h"
#include "devicecommand.h"
#include "linksession.h"
#include "outcomelanguage.h"
#include "protocol.h"
#include "recordfetch.h"
#include "serialhandle.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThread>
#include <optional>

namespace {

const char HelpText[]
    = "Usage: htz-cli pictures [--port PATH] [--range A-B] --dir DIR [--timeout SECONDS]\n"
      "\n"
      "Downloads the screen pictures stored on the instrument, all of them or those of\n"
      "the records numbered A to B, and saves each, byte for byte as the instrument sends\n"
      "it, in DIR as \"编号 N  yyyy_MM_dd hh_mm_ss_zzz.bmp\" (N the record number, then the\n"
      "moment it is saved), as HTZ-710 names them. DIR is created when missing; existing\n"
      "files are never replaced. Prints the path of every file written. A picture counts\n"
      "only when all the bytes its header announced arrived; one that does not is asked for\n"
      "again, up to three more times, and is never saved in part.\n"
      "\n"
      "  -p, --port PATH    the instrument's serial port (default: the first free port\n"
      "                     with the USB identifiers of config.ini, as HTZ-710 finds it)\n"
      "  --range A-B        only the pictures of records A to B (or N: only record N)\n"
      "  -d, --dir DIR      the folder to save the pictures in\n"
      "  --timeout SECONDS  give up when the instrument makes no progress this long\n"
      "                     (default 5)\n"
      "  -h, --help         this help\n"
      "\n"
      "Exit status: 0 done, 1 the port or the instrument failed, it holds no pictures, a\n"
      "picture did not arrive whole (the whole ones are saved) or a file could not be written\n"
      "(one line on stderr each), 2 wrong usage.\n";

// Two files of the same number written within one millisecond would get the same name.
constexpr int NameAttempts = 50;

// The shared transfer options (the device with its timeout, the optional range) plus the folder to
// save into.
struct PicturesRequest : TransferOptions
{
    QString dir;
};

int parse(const QStringList &arguments, PicturesRequest *request)
{
    const QString command = QStringLiteral("pictures");
    QCommandLineParser parser;
    const QCommandLineOption dirOption(
        { QStringLiteral("d"), QStringLiteral("dir") }, QString(), QStringLiteral("DIR"));
    parser.addOption(dirOption);
    // A result of zero or more is the exit status to end with at once (help or wrong usage); a
    // negative one means parsing went on.
    if (const int exit
        = parseTransferCommand(parser, command, QString::fromUtf8(HelpText), arguments, request);
        exit >= 0)
        return exit;
    // A missing --dir and an empty value are both rejected.
    if (parser.value(dirOption).isEmpty())
        return usageError(command, QStringLiteral("needs a folder: --dir DIR"));
    request->dir = parser.value(dirOption);
    // -1 tells runPictures that the request is complete and the command should go on.
    return -1;
}

QString pictureFileName(int number)
{
    // The milliseconds in the time are what make two pictures of the same record get different
    // names.
    return QStringLiteral("编号 ") + QString::number(number) + QStringLiteral("  ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd hh_mm_ss_zzz"))
        + QStringLiteral(".bmp");
}

// Writes a new file, never replacing one; returns its path, or an empty string with *error set.
QString writePicture(const QDir &dir, int number, const QByteArray &bytes, QString *error)
{
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QString path = dir.filePath(pictureFileName(number));
        QFile file(path);
        // NewOnly makes the open fail on an existing path, so nothing is replaced. That case waits
        // 1 ms, which moves the time in the next name on, for up to NameAttempts tries. Any other
        // failure to open ends at once.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) {
                QThread::msleep(1);
                continue;
            }
            *error = QStringLiteral("%1: cannot create the file: %2").arg(path, file.errorString());
            return QString();
        }
        // A short write or a failed flush removes the file, so no picture is ever left on disk in
        // part.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            *error = QStringLiteral("%1: cannot write the file: %2").arg(path, file.errorString());
            file.remove();
            return QString();
        }
        file.close();
        return path;
    }
    *error = QStringLiteral("%1: no free file name for picture %2").arg(dir.path()).arg(number);
    return QString();
}

int savePictures(const QString &dirPath, const QList<int> &numbers, const QList<QByteArray> &pictures)
{
    // With no pictures, no folder is created.
    if (pictures.isEmpty())
        return ExitOk;
    if (!QDir().mkpath(dirPath))
        return fail(QStringLiteral("%1: cannot create the folder").arg(dirPath));
    const QDir dir(dirPath);
    int failures = 0;
    // numbers and pictures are read index for index, so the i-th picture is named after the i-th
    // number.
    for (int i = 0; i < pictures.size(); ++i) {
        QString error;
        const QString path = writePicture(dir, numbers.at(i), pictures.at(i), &error);
        // A file that cannot be written is reported and counted, but the remaining pictures are
        // still tried.
        if (path.isEmpty()) {
            fail(error);
            ++failures;
        } else {
            printOut(path + QLatin1Char('\n'));
        }
    }
    return failures ? ExitFailure : ExitOk;
}

} // namespace

int runPictures(const QStringList &arguments)
{
    PicturesRequest request;
    const int parsed = parse(arguments, &request);
    if (parsed >= 0)
        return parsed;
    // The session outlives the connection whose signals it receives.
    LinkSession session(request.device.timeoutMs);
    SerialHandle handle(QStringLiteral("htz-cli"));
    const OutcomeLanguage language(defaultLanguage(QLocale::system()));
    if (!connectInstrument(handle, session, request.device))
        return ExitFailure;
    // Called after connecting and before either exchange.
    handle.clearPictureState();
    if (request.range) {
        // As the main program does: the stored numbers first (33 01 02), then the range.
        const std::optional<TransferOutcome_T> numbers
            = runExchange(handle, session, TransferKind::PictureNumbers,
                [&] { return handle.askStoredNumbers(TransferKind::PictureNumbers); });
        // An empty outcome is reported with the session's own error text.
        if (!numbers)
            return fail(session.error());
        if (!numbers->isComplete())
            return fail(cliWording(request.device.timeoutMs).storedNumbersProblem(*numbers));
        // A negative firstStored is taken as an instrument holding no pictures at all.
        if (numbers->firstStored < 0)
            return fail(QStringLiteral("the instrument holds no pictures"));
    }
    const QByteArray ask = request.range ? Protocol::pictureRange(request.range->first, request.range->last)
                                         : Protocol::allPictures();
    const std::optional<TransferOutcome_T> outcome
        = runExchange(handle, session, TransferKind::Pictures, [&] { return handle.readPictures(ask); });
    if (!outcome)
        return fail(session.error());
    // A complete exchange with nothing received and nothing refused means the range matched no
    // record. This is tested before the general empty case so that the message names the range.
    if (outcome->isComplete() && outcome->received == 0 && outcome->refused.isEmpty() && request.range)
        return fail(
            QStringLiteral("the instrument has no pictures numbered %1").arg(rangeText(*request.range)));
    const QString told = cliWording(request.device.timeoutMs).pictures(*outcome);
    // The same empty result without a range is reported in the outcome's own wording.
    if (outcome->isComplete() && outcome->received == 0 && outcome->refused.isEmpty())
        return fail(told);
    // Saving comes before the completeness test, so the whole pictures of a partial or partly
    // refused download are kept, and the failure is reported afterwards.
    const int saved = savePictures(request.dir, handle.pictureNumbers(), handle.pictures());
    if (!outcome->isComplete() || !outcome->refused.isEmpty())
        return fail(told);
    // Only a complete exchange with no refusals returns the status of saving, which is ExitFailure
    // when any file failed.
    return saved;
}
