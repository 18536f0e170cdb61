// Live readings at 1,000 a second for 60 s (or the seconds given as the first
// argument; a second argument 1 or 2 shows the bar or the line chart instead
// of the table meanwhile) into the main window, the way the link hands them over: bursts of
// whatever readings are due, each through MainWindow::handleUpdateLiveData.
// The window has an archive selected, so the first reading starts a live
// measurement that takes all the others; the view refresh runs as it does for
// the user. Measured:
//  - the longest time the event loop did not answer: a 5 ms timer's largest
//    gap between two firings, less its interval;
//  - memory per reading: resident memory grown over the run, by readings kept;
//  - whether memory still grows once the readings stop (5 s of quiet after).
// Targets: the event loop answers within 100 ms throughout; memory per reading
// under 1 KiB; no growth once the readings stop beyond 1 MiB.
#include "appsettings.h"
#include "archive.h"
#include "mainwindow.h"
#include "recordcodec.h"
#include "residentmemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

constexpr int readingsPerSecond = 1000;
constexpr double answerTargetMs = 100;
constexpr double bytesPerReadingTarget = 1024;
constexpr qint64 quietGrowthTargetKiB = 1024;

Archive_T emptyDownload()
{
    Archive_T archive;
    archive.name = QStringLiteral("生产线");
    archive.measurements.clear();
    return archive;
}

MeasureData_T reading(int i)
{
    MeasureData_T r;
    r.value = 500.0f + float(i % 97);
    r.unit = 1;
    r.text = QString::number(double(r.value), 'f', 1);
    return r;
}

// Runs the event loop for `ms`, returning the longest gap a 5 ms timer saw beyond its interval.
double longestUnansweredMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, (now - last) / 1e6 - 5.0);
        last = now;
    });
    probe.start(5);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 60;
    const int page = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    AppSettings settings = mainWindowDefaults(work.path(), QLocale::c());
    writeConfigFile(QString::fromLatin1(kConfigFileName), encodeSettingsBlob(settings));

    MainWindow window;
    window.resize(1400, 900);
    window.show();
    window.handleReadFromDev(encodeArchive(emptyDownload()));
    auto *tree = window.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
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
    const double longest = longestUnansweredMs(seconds * 1000 + 200);
    feed.stop();
    const double tookSeconds = clock.elapsed() / 1000.0;
    const qint64 atStop = residentKilobytes();
    const double quietLongest = longestUnansweredMs(5000);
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
