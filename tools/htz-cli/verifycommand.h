#pragma once

#include <QStringList>

// Exit codes of verify beyond those of every command (command.h).
enum VerifyExitCode { ExitVerificationFailed = 3, ExitUnitMismatch = 4 };

// htz-cli verify --block ID [--impacts N] [--port PATH] [--timeout SECONDS] [--wait SECONDS]
int runVerify(const QStringList &arguments);
// htz-cli verifications [--csv]
int runVerifications(const QStringList &arguments);
