// Live readings at 1,000 a second for 60 s (or the seconds given as the first
// argument; a second argument 1 or 2 shows the bar or the line chart instead
// of the table meanwhile; a third is another rate a second) into the main window, the way the link hands them over: bursts of
// whatever readings are due, each through MainWindow::handleUpdateLiveData.
// The window's own measurement for live readings is selected, so it takes them
// all; the view refresh runs as it does for the user. Measured:
//  - the longest time the event loop did not answer: a 5 ms timer's largest
//    gap between two firings, less its interval;
//  - memory per reading: resident memory grown over the run, by readings kept;
//  - whether memory still grows once the readings stop (5 s of quiet after).
// Targets: the event loop answers within 100 ms throughout; memory per reading
// under 1 KiB; no growth once the readings stop beyond 1 MiB.
#include "appsettings.h"
#include "mainwindow.h"
#include "residentmemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <ctime>

namespace {

constexpr double answerTargetMs = 100;
constexpr double bytesPerReadingTarget = 1024;
constexpr qint64 quietGrowthTargetKiB = 1024;

MeasureData_T reading(int i)
{
    MeasureData_T r;
    r.value = 500.0f + float(i % 97);
    r.unit = 1;
    r.text = QString::number(double(r.value), 'f', 1);
    return r;
}

// CPU time of this (the GUI) thread: on a machine busy with other work a gap
// in wall-clock time also holds the time the thread waited for a processor.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Unanswered
{
    double longestMs = 0;
    double longestCpuMs = 0; // the longest gap in the thread's own CPU time
    int atReading = 0; // readings sent when the longest gap ended
    int over50Ms = 0; // gaps longer than 50 ms
};

// Runs the event loop for `ms`, watching the gaps a 5 ms timer sees beyond its interval.
Unanswered watchEventLoop(int ms, const int &sent)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 lastCpu = threadCpuNs();
    Unanswered seen;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = (now - last) / 1e6 - 5.0;
        if (gap > seen.longestMs) {
            seen.longestMs = gap;
            seen.atReading = sent;
        }
        seen.over50Ms += gap > 50 ? 1 : 0;
        const qint64 cpu = threadCpuNs();
        seen.longestCpuMs = qMax(seen.longestCpuMs, (cpu - lastCpu) / 1e6);
        last = now;
        lastCpu = cpu;
    });
    probe.start(5);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const int page = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    const int readingsPerSecond = argc > 3 ? QByteArray(argv[3]).toInt() : 1000;
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings settings = mainWindowDefaults(work.path(), QLocale::c());
    writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings));

    MainWindow window;
    window.resize(1400, 900);
    window.show();
    // The measurement the window starts with is made for live readings: selected, it takes them all.
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    window.selectView(page);
    QApplication::processEvents();
    const qint64 before = residentKilobytes();

    int sent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        const qint64 due = qMin<qint64>(clock.elapsed() * readingsPerSecond / 1000, qint64(seconds) * readingsPerSecond);
        while (sent < due)
            window.handleUpdateLiveData(reading(sent++));
        if (sent >= seconds * readingsPerSecond)
            feed.stop();
    });
    feed.start(1);
    const Unanswered flood = watchEventLoop(seconds * 1000 + 200, sent);
    const double longest = flood.longestMs;
    feed.stop();
    const double tookSeconds = clock.elapsed() / 1000.0;
    const qint64 atStop = residentKilobytes();
    const double quietLongest = watchEventLoop(5000, sent).longestMs;
    const qint64 afterQuiet = residentKilobytes();

    const Measurement_T *live = window.currentMeasurementData();
    const int kept = live ? live->readings.size() : 0;
    const double perReading = kept > 0 ? (atStop - before) * 1024.0 / kept : 0;
    const char *const pages[] = { "table", "bar chart", "line chart" };
    std::printf("live readings, %d a second for %d s (%.1f s taken), %s shown: %d sent, %d kept in the "
                "measurement\n",
        readingsPerSecond, seconds, tookSeconds, pages[qBound(0, page, 2)], sent, kept);
    std::printf("  longest time the event loop did not answer: %.1f ms while readings came, %.1f ms after "
                "(target <= %.0f ms) %s\n",
        longest, quietLongest, answerTargetMs, qMax(longest, quietLongest) <= answerTargetMs ? "met" : "MISSED");
    std::printf("  the longest gap ended at reading %d; %d gaps over 50 ms while readings came; the longest in "
                "the GUI thread's own CPU time %.1f ms\n",
        flood.atReading, flood.over50Ms, flood.longestCpuMs);
    std::printf("  memory: %lld KiB before, %lld KiB at the end, %lld KiB after 5 s of quiet\n", before, atStop,
        afterQuiet);
    std::printf("  memory per reading kept: %.0f bytes (target <= %.0f) %s\n", perReading, bytesPerReadingTarget,
        perReading <= bytesPerReadingTarget ? "met" : "MISSED");
    std::printf("  growth once the readings stopped: %lld KiB (target <= %lld KiB) %s\n", afterQuiet - atStop,
        quietGrowthTargetKiB, afterQuiet - atStop <= quietGrowthTargetKiB ? "met" : "MISSED");
    const bool met = qMax(longest, quietLongest) <= answerTargetMs && perReading <= bytesPerReadingTarget
        && afterQuiet - atStop <= quietGrowthTargetKiB && kept == sent;
    return met ? 0 : 1;
}
