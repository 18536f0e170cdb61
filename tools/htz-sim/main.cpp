/*
 * Starts the simulator: builds the application object, parses the options, and fills the
 * instrument memory from an archive file or from seeded generators. It then opens the line and
 * runs the event loop until a stop signal exits it with code 0. Exit code 2 covers bad arguments
 * and unreadable archive files; code 1 covers a line that could not be opened.
 */
#include "datimport.h"
#include "recordgenerator.h"
#include "screenpictures.h"
#include "simoptions.h"
#include "simulator.h"
#include "stopsignals.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {
constexpr int exitBadArguments = 2;
constexpr int exitNoLine = 1;

// Pictures in an archive file are pixmaps, which exist only in a GUI application; the simulator
// shows no window, so it takes the offscreen platform.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        // Any argument that starts with these five characters selects the GUI application, checked
        // before the options are parsed.
        if (std::strncmp(argv[i], "--dat", 5) == 0) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

bool loadMemory(const sim::SimOptions &options, sim::InstrumentMemory *memory)
{
    if (options.datFile.isEmpty()) {
        memory->records = sim::generateRecords(options.seed, options.records, options.readingsPerRecord);
        // The pictures are generated with the records just made, from the same seed.
        memory->pictures
            = sim::generatePictures(options.seed, options.pictures, memory->records, options.pictureSize);
        return true;
    }
    QString error;
    QStringList skipped;
    if (!sim::memoryFromDatFile(options.datFile, memory, &error, &skipped)) {
        std::fprintf(stderr, "htz-sim: %s\n", qPrintable(error));
        return false;
    }
    // Measurements that found no free record number are only reported; the run goes on without
    // them.
    if (!skipped.isEmpty())
        std::fprintf(stderr, "htz-sim: no record number left for %lld measurement(s), left out\n",
            static_cast<long long>(skipped.size()));
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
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
    sim::InstrumentMemory memory;
    if (!loadMemory(options, &memory))
        return exitBadArguments;

    sim::Simulator simulator(options, std::move(memory));
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [] { QCoreApplication::exit(0); });
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "htz-sim: %s\n", qPrintable(error));
        return exitNoLine;
    }
    return QCoreApplication::exec();
}
