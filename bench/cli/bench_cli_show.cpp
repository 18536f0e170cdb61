// The memory htz-cli takes to show, and to export as CSV and as JSON, a .dat
// file holding three pictures of 10000 x 10000 pixels (1.2 GB once decoded),
// against the file's size. None of these looks at the pictures' pixels.
// Target: each run's peak resident memory within 3 times the file's size plus
// 64 MiB (the program's own start).
// The file is written once into the folder given as the first argument (or a
// temporary one) and reused from there when it exists.

#include "archive.h"
#include "blockpicture.h"
#include "datfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int side = 10000;
constexpr int pictures = 3;
constexpr double allowedTimesFile = 3.0;
constexpr double startMiB = 64;

bool writeFile(const QString &path)
{
    Archive_T archive;
    archive.name = QStringLiteral("pictures");
    archive.measurements.clear();
    const QPixmap picture = QPixmap::fromImage(blockPicture(side));
    for (int i = 0; i < pictures; ++i) {
        Measurement_T m;
        m.name = QString::number(i + 1);
        m.unit = 1;
        for (int r = 0; r < 10; ++r) {
            MeasureData_T reading;
            reading.value = 500.0f + float(r);
            reading.unit = 1;
            m.readings.append(reading);
        }
        m.picture = picture;
        archive.measurements.append(m);
    }
    return writeDatFile(path, { archive });
}

struct Run
{
    int status = -1;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the program with its output thrown away; its peak from wait4.
Run run(const QByteArray &program, const std::vector<QByteArray> &arguments)
{
    std::vector<char *> argv;
    QByteArray name = program;
    argv.push_back(name.data());
    std::vector<QByteArray> copies = arguments;
    for (QByteArray &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    std::fflush(stdout); // or the child prints it again
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run result;
    int status = 0;
    rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.peakMiB = usage.ru_maxrss / 1024.0;
    }
    result.seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("three-large-pictures.dat"));
    if (!QFileInfo::exists(file) && !writeFile(file)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        return 2;
    }
    const double fileMiB = QFileInfo(file).size() / 1048576.0;
    const double ceilingMiB = allowedTimesFile * fileMiB + startMiB;
    const QByteArray cli = HTZ_BIN_DIR "/htz-cli";
    const QByteArray dat = file.toLocal8Bit();
    const QByteArray csv = QDir(dir).filePath(QStringLiteral("out.csv")).toLocal8Bit();
    const QByteArray json = QDir(dir).filePath(QStringLiteral("out.json")).toLocal8Bit();
    struct Case
    {
        const char *what;
        std::vector<QByteArray> arguments;
    };
    const Case cases[] = {
        { "show", { "show", dat } },
        { "show --json", { "show", dat, "--json" } },
        { "export --csv", { "export", dat, "--csv", csv } },
        { "export --json", { "export", dat, "--json", json } },
    };
    std::printf("htz-cli on a %.1f MiB .dat file with %d pictures of %d x %d pixels:\n", fileMiB, pictures,
        side, side);
    bool met = true;
    for (const Case &c : cases) {
        const Run r = run(cli, c.arguments);
        const bool within = r.status == 0 && r.peakMiB <= ceilingMiB;
        met = met && within;
        std::printf("  %-14s exit %d, %.2f s, peak %.0f MiB = %.1fx the file (target <= %.0f MiB) %s\n", c.what,
            r.status, r.seconds, r.peakMiB, r.peakMiB / fileMiB, ceilingMiB, within ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}
