#pragma once

#include <QString>

// Where HTZ-710, flashtool and htz-cli keep their files.
//
// Run from a folder of their own that the user may write to (the build's bin
// folder, a folder made with `cmake --install`), the programs work as they
// always have: settings by bare name in the working directory, translations
// and style sheets beside them there, exported files in <program folder>/data/.
//
// Installed for everyone (a folder the user cannot write to, or anything
// under /usr, such as the package's /usr/lib/htz-710), each user gets files
// of their own: settings in $XDG_CONFIG_HOME/htz-710/, exported files in
// the documents folder under HTZ-710/, and the program folder is only read.
// /usr counts even when writable, so that a program started as root leaves
// nothing behind in the package's folder.
struct FileLocations
{
    bool perUser = false;
    QString configDir; // folder of the two settings files, absolute
    QString settingsFile; // HTZ-710's settings (config.cfg)
    QString iniFile; // USB identifiers, flashtool's choices (config.ini), shared by all three programs
    QString dataDir; // default folder for exported files and pictures; ends with '/'
    QString resourceDir; // translations (*.qm) and style sheets (*.qss)
};

// The locations for programs that live in programDir.
FileLocations fileLocationsFor(const QString &programDir);

// The locations of the running program (needs the application object).
FileLocations fileLocations();

// Per user, creates the settings folder and the default data folder, so the
// user finds them from the first start on; false when one cannot be made.
// A portable folder is left as it is.
bool createUserFolders(const FileLocations &locations);
