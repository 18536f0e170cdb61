#pragma once

#include "bootloader.h"
#include "instrument.h"
#include "linkwriter.h"

#include <QSize>
#include <QStringList>

namespace sim {

struct SimOptions
{
    quint32 seed = 1;
    int records = 20;
    int pictures = 3;
    int readingsPerRecord = 0; // 0: drawn per record
    QSize pictureSize { 320, 240 };
    QString datFile;
    int liveIntervalMs = 0;
    quint8 unit = 1; // the instrument's unit at start
    bool playBlock = false; // live readings are impacts on a reference block
    double blockValue = 0;
    double blockScatter = 2;
    int pictureChunk = 512;
    LinkOptions link;
    InstrumentFaults faults;
    UpgradeOptions upgrade;
    QString saveFirmware; // where each received firmware image is written
    bool restartAfterUpgrade = false; // hang up and end after a verified image, as the instrument restarts
    int returnAfterMs = 0; // restart after a verified image and come back on a new line this much later
    QByteArray firmwareVersion; // reported before any upgrade; empty: the factory version
    int stopReadingAfterBlocks = 0; // stop reading the line once this many firmware blocks are in (0: never)
    bool verbose = false;
    bool exitOnEof = false;
    QString linkPath; // a symbolic link to the line, there while the line is: a port that comes and goes
    bool staleOnOpen = false; // a settings answer nobody asked for waits in the line before it is opened
    int lateEndMs = 0; // the end frame of a record transfer follows the records this much later
};

enum class OptionsOutcome { Run, ShowedHelp, Invalid };

// Parses the command line; help goes to standard output, mistakes to *error.
OptionsOutcome parseOptions(const QStringList &arguments, SimOptions *options, QString *error);

} // namespace sim
