#pragma once

#include <QObject>

// Turns SIGTERM and SIGINT into a Qt signal delivered by the event loop (self-pipe), so a
// program can shut down in order instead of dying inside a system call; ignores SIGPIPE and SIGTTIN.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);

signals:
    void stopRequested(int signalNumber);
};
