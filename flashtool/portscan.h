#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace flashtool {

// One serial port as the port scan sees it.
struct PortEntry
{
    QString name;
    bool hasIdentifiers = false;
    int vid = 0;
    int pid = 0;
    bool busy = false;
};

using PortLister = std::function<QList<PortEntry>()>;

// The system's serial ports with their USB identifiers (QSerialPortInfo).
QList<PortEntry> availableSerialPorts();

// Names of the ports, in list order, that carry both identifiers, equal to
// vid and pid, and are not held by another program.
QStringList matchingPorts(const QList<PortEntry> &ports, int vid, int pid);

} // namespace flashtool
