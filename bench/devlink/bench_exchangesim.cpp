// Schedules per second of the simulation of the exchanges (tst_exchange_sim): the test
// binary is run with a fixed number of schedules per kind, five kinds, and timed whole.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace {

constexpr int kSchedulesPerKind = 100000;
constexpr int kKinds = 5;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QProcess test;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HTZ_SIM_SCHEDULES"), QString::number(kSchedulesPerKind));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    test.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    test.start(QStringLiteral(HTZ_SIM_TEST_PATH), QStringList());
    if (!test.waitForFinished(600000) || test.exitCode() != 0) {
        std::printf("simulation: the test failed or did not finish\n%s\n", test.readAll().constData());
        return 1;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double total = double(kSchedulesPerKind) * kKinds;
    std::printf("simulation: %d kinds x %d schedules in %.1f s: %.0f schedules/s (two threads)\n", kKinds,
        kSchedulesPerKind, seconds, total / seconds);
    return 0;
}
