#pragma once

#include "referenceblock.h"

#include <QList>
#include <QString>

// Where the verification commands find what HTZ-710 keeps: the reference
// blocks beside config.ini, the log in the data folder of the settings
// (config.cfg), and the tester named there as the operator.
struct VerificationFiles
{
    QString blocksFile;
    QString dataDir; // the settings' data folder, where the log is
    QString logFile;
    QString operatorName;
};

// False after reporting a settings file that cannot be used.
bool verificationFiles(VerificationFiles *files);

// The data folder of the user's settings, where HTZ-710 and verify keep the
// log: the default one when the settings file cannot be used.
QString userDataDir();

// The list of blocks, empty when there is no file yet; false after reporting an unusable file.
bool loadReferenceBlocks(const QString &path, QList<ReferenceBlock_T> *blocks);
