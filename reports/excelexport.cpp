#include "excelexport.h"

#include "atomicfile.h"
#include "cnumberlocale.h"
#include "excelsheet.h"
#include "reportslogging.h"
#include "traceabilityblock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <memory>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

struct ExcelExport
{
    Q_DECLARE_TR_FUNCTIONS(ExcelExport)
};

constexpr int kMaxSheetNameLength = 31; // UTF-16 units, as spreadsheet programs count
// Descriptors the rest of the program may hold while a workbook is written.
constexpr rlim_t kDescriptorsKeptFree = 64;

// In constant-memory mode the library holds one temporary file open per
// worksheet until the workbook is closed.
bool fitsOpenFileLimit(int sheetCount)
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    return limit.rlim_cur == RLIM_INFINITY || rlim_t(sheetCount) + kDescriptorsKeptFree <= limit.rlim_cur;
}

// The library names a failed write of the zip only as "Zip generic error
// ZIP_ERRNO"; the system's reason (a full disk) is what the user needs.
QString libraryFailureText(lxw_error failure, int error)
{
    if ((failure == LXW_ERROR_ZIP_FILE_OPERATION || failure == LXW_ERROR_CREATING_TMPFILE) && error != 0)
        return qt_error_string(error);
    return QString::fromUtf8(lxw_strerror(failure));
}

// A zip counts its parts in 16 bits unless it carries ZIP64 records, and the
// library's zip writer leaves those out even when asked for ZIP64: a workbook
// of more parts is broken (unzip stops at the 65,536th part) although every
// call succeeds. Such a workbook is refused before anything is written. The
// bound is generous: the workbook's own parts (8 today), a part per sheet,
// and per sheet with pictures its drawing, the two relation parts and one
// part per picture.
constexpr qint64 kMaxZipParts = 65535;
constexpr qint64 kWorkbookParts = 16;

qint64 mostZipParts(const QList<Archive_T> &archives)
{
    qint64 parts = kWorkbookParts;
    for (const Archive_T &archive : archives) {
        qint64 pictures = 0;
        for (const Measurement_T &measurement : archive.measurements)
            pictures += measurement.picture.isNull() ? 0 : 1;
        parts += 1 + (pictures > 0 ? 3 + pictures : 0);
    }
    return parts;
}

struct SheetJob
{
    lxw_worksheet *sheet;
    const Archive_T *archive;
};

// Adds one named worksheet per archive, with its widths, print layout and
// pictures, on the calling thread.
lxw_error addSheets(lxw_workbook *workbook, const QList<Archive_T> &archives, const ExcelTexts &texts,
    std::vector<SheetJob> *jobs)
{
    SheetNamer namer;
    for (const Archive_T &archive : archives) {
        const QByteArray name = namer.nameFor(archive.name).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(workbook, name.constData());
        // The names are valid and distinct, so only a temporary file or
        // memory can be missing.
        if (!sheet)
            return LXW_ERROR_CREATING_TMPFILE;
        const lxw_error prepared = prepareArchiveSheet(sheet, archive, texts);
        if (prepared != LXW_NO_ERROR)
            return prepared;
        jobs->push_back({ sheet, &archive });
    }
    return LXW_NO_ERROR;
}

lxw_error firstFailure(const std::vector<lxw_error> &results)
{
    for (const lxw_error result : results) {
        if (result != LXW_NO_ERROR)
            return result;
    }
    return LXW_NO_ERROR;
}

// The cells are most of the work. In constant-memory mode every sheet is an
// independent stream, so the sheets are shared out to one thread per core,
// each sheet written whole by one of them.
lxw_error writeCells(const std::vector<SheetJob> &jobs, const ExcelFormats &formats, const ExcelTexts &texts,
    bool sheetsAreIndependent)
{
    std::vector<lxw_error> results(jobs.size(), LXW_NO_ERROR);
    std::atomic<size_t> nextJob { 0 };
    std::atomic<bool> failed { false };
    const auto writeSheets = [&] {
        const CNumberLocale cNumbers;
        for (size_t i = nextJob++; i < jobs.size() && !failed; i = nextJob++) {
            results[i] = writeArchiveCells(jobs[i].sheet, *jobs[i].archive, formats, texts);
            if (results[i] != LXW_NO_ERROR)
                failed = true;
        }
    };

    const int cores = sheetsAreIndependent ? QThread::idealThreadCount() : 1;
    const int helpers = int(qMin<size_t>(size_t(qMax(cores, 1)), jobs.size())) - 1;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < helpers; ++i) {
        workers.emplace_back(QThread::create(writeSheets));
        workers.back()->start();
    }
    writeSheets();
    for (const auto &worker : workers)
        worker->wait();
    return firstFailure(results);
}

bool isForbiddenInSheetName(QChar c)
{
    switch (c.unicode()) {
    case '[':
    case ']':
    case ':':
    case '*':
    case '?':
    case '/':
    case '\\':
        return true;
    default:
        return c.unicode() < 0x20;
    }
}

// `base` cut so that base + tail fits; a cut never splits a surrogate pair,
// and a name must not end with an apostrophe.
QString fittedName(const QString &base, const QString &tail)
{
    QString head = base.left(qMax(0, kMaxSheetNameLength - tail.size()));
    if (!head.isEmpty() && head.at(head.size() - 1).isHighSurrogate())
        head.chop(1);
    if (tail.isEmpty()) {
        while (head.endsWith(QLatin1Char('\'')))
            head.chop(1);
    }
    return head + tail;
}

} // namespace

QString validSheetName(const QString &name)
{
    QString valid = name;
    for (int i = 0; i < valid.size(); ++i) {
        const QChar c = valid.at(i);
        const bool pairedHigh
            = c.isHighSurrogate() && i + 1 < valid.size() && valid.at(i + 1).isLowSurrogate();
        if (pairedHigh)
            ++i;
        else if (isForbiddenInSheetName(c) || c.isSurrogate())
            valid[i] = QLatin1Char('_');
    }
    while (valid.startsWith(QLatin1Char('\'')))
        valid.remove(0, 1);
    while (valid.endsWith(QLatin1Char('\'')))
        valid.chop(1);
    if (valid.isEmpty() || valid.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        valid += QLatin1Char('_');
    return valid;
}

QString SheetNamer::nameFor(const QString &archiveName)
{
    const QString base = validSheetName(archiveName);
    const QString suffix = QStringLiteral("(%1)").arg(archiveCounter);
    ++archiveCounter;

    QString tail;
    QString name = fittedName(base, tail);
    while (isTaken(name) && tail.size() + suffix.size() <= kMaxSheetNameLength) {
        tail += suffix;
        name = fittedName(base, tail);
    }
    // Names made to collide with every repetition of the suffix: number on.
    for (int extra = 2; isTaken(name); ++extra)
        name = fittedName(base, suffix + QStringLiteral("(%1)").arg(extra));

    takenFolded.insert(name.toCaseFolded());
    return name;
}

bool SheetNamer::isTaken(const QString &name) const
{
    return takenFolded.contains(name.toCaseFolded());
}

// The library writes the workbook by name: into a temporary file beside the
// target, which replaces the target only once the library has closed it
// without an error.
bool writeExcelWorkbook(const QString &path, const QList<Archive_T> &archives, QString *error,
    const std::optional<QList<VerificationRecord_T>> &verifications)
{
    qCDebug(lcReports) << "exportXls";
    const qint64 parts = mostZipParts(archives);
    if (parts > kMaxZipParts) {
        if (error)
            *error = QStringLiteral("%1 archives would make a workbook of up to %2 parts, more than the %3 "
                                    "a workbook file can hold; export fewer archives at a time")
                         .arg(archives.size())
                         .arg(parts)
                         .arg(kMaxZipParts);
        return false;
    }
    const CNumberLocale cNumbers;
    AtomicFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    lxw_workbook_options options = {};
    // Rows go to temporary files as they are written: memory stays flat
    // however many readings there are.
    options.constant_memory = fitsOpenFileLimit(archives.size()) ? LXW_TRUE : LXW_FALSE;
    // In TMPDIR, like the program's other temporary files; the library's
    // own choice is always /tmp.
    const QString tempPath = QDir::tempPath();
    const QByteArray tmpdir = QFileInfo(tempPath).isDir() ? QFile::encodeName(tempPath) : QByteArray();
    options.tmpdir = tmpdir.isEmpty() ? nullptr : const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(file.writePath()).constData(), &options);
    if (!workbook) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return false;
    }

    const ExcelFormats formats = addExcelFormats(workbook);
    ExcelTexts texts;
    texts.verifications = verifications;
    std::vector<SheetJob> jobs;
    lxw_error failure = addSheets(workbook, archives, texts, &jobs);
    if (failure == LXW_NO_ERROR)
        failure = writeCells(jobs, formats, texts, options.constant_memory);
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int closeErrno = errno;
    if (failure == LXW_NO_ERROR)
        failure = closed;
    if (failure != LXW_NO_ERROR)
        file.setFailed(libraryFailureText(failure, closeErrno));
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

DataExport_T exportExcelFile(const QList<Archive_T> &archives, const AppSettings &settings)
{
    DataExport_T result;
    result.path = dataExportPath(settings.dataDir, QStringLiteral(".xlsx"));
    if (!writeExcelWorkbook(result.path, archives, &result.error, workbookTraceability(settings.dataDir)))
        qCWarning(lcReports) << "workbook not written:" << result.path << result.error;
    return result;
}
