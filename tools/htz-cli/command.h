#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One subcommand of htz-cli: `htz-cli NAME ARGS...`.
struct Command
{
    QString name;
    QString synopsis; // one line for the overview
    // Runs with the arguments after the command name; returns the exit code.
    int (*run)(const QStringList &arguments);
};

// Every command, in the order the overview lists them.
const QList<Command> &commands();

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };
