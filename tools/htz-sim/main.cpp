#include "recordgenerator.h"
#include "screenpictures.h"
#include "simoptions.h"
#include "simulator.h"
#include "stopsignals.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
constexpr int exitBadArguments = 2;
constexpr int exitNoLine = 1;

sim::InstrumentMemory generatedMemory(const sim::SimOptions &options)
{
    sim::InstrumentMemory memory;
    memory.records = sim::generateRecords(options.seed, options.records);
    memory.pictures = sim::generatePictures(options.seed, options.pictures, memory.records);
    return memory;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("htz-sim"));

    sim::SimOptions options;
    QString error;
    switch (sim::parseOptions(QCoreApplication::arguments(), &options, &error)) {
    case sim::OptionsOutcome::ShowedHelp:
        return 0;
    case sim::OptionsOutcome::Invalid:
        std::fprintf(stderr, "htz-sim: %s (see --help)\n", qPrintable(error));
        return exitBadArguments;
    case sim::OptionsOutcome::Run:
        break;
    }

    sim::Simulator simulator(options, generatedMemory(options));
    sim::StopSignals stopSignals;
    QObject::connect(&stopSignals, &sim::StopSignals::stopRequested, &app, [] { QCoreApplication::exit(0); });
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "htz-sim: cannot open a pseudo-terminal: %s\n", qPrintable(error));
        return exitNoLine;
    }
    return app.exec();
}
