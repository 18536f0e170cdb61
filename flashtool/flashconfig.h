#pragma once

#include "portdiscovery.h"

#include <QString>

namespace flashtool {

// flashtool's part of config.ini: the instrument's USB identifiers (shared with
// the main program), the baud rate and the last chosen image file.
struct FlashConfig
{
    QString lastPath;
    int baudRate = 256000;
    int vid = DeviceIds_T::kDefaultVendorId;
    int pid = DeviceIds_T::kDefaultProductId;
};

// Where both flashtool and htz-cli flash read these settings: the main program's
// config.ini (in a portable folder the working directory's, else the user's own).
QString flashConfigPath();

// Where the image dialog opens before any file was chosen: the program folder of a portable
// installation, where images are kept beside the programs; for one installed for everyone,
// whose folder holds nothing of the user's, the user's download folder, else the home folder.
QString firstImageFolder(bool perUser, const QString &programDir);
// The same for the running program.
QString defaultImageFolder();

// Takes the path and the baud rate found in the file into `config` (0 and
// missing values keep the current ones), and the USB identifiers as the main
// program reads them (readDeviceIds: the defaults for 0 or missing ones). Returns false when PIDVID/PID is
// missing, i.e. the file has not been written by either program yet. A path that is not a regular file (a
// FIFO, a link to a device) is not read: true, so nothing is written back.
bool readFlashConfig(const QString &path, FlashConfig &config);

// A file that cannot be written is not reported: the values stay in memory.
// Only a regular file, or none, is written.
void writeFlashConfig(const QString &path, const FlashConfig &config);

} // namespace flashtool
