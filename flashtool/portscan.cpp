/*
 * Lists the system's serial ports with their USB identifiers and whether another program holds
 * them, and picks the free ports whose identifiers match from a list; the picking takes any list,
 * not only the system's.
 */
#include "portscan.h"

#include "flashlogging.h"

#include <QSerialPortInfo>

namespace flashtool {

QList<PortEntry> availableSerialPorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortEntry entry;
        entry.name = info.portName();
        entry.hasIdentifiers = info.hasVendorIdentifier() && info.hasProductIdentifier();
        entry.vid = info.vendorIdentifier();
        entry.pid = info.productIdentifier();
        entry.busy = info.isBusy();
        ports << entry;
    }
    return ports;
}

QStringList matchingPorts(const QList<PortEntry> &ports, int vid, int pid)
{
    QStringList matches;
    for (const PortEntry &port : ports) {
        qCDebug(lcFlash) << port.vid << port.pid;
        // A port lacking either identifier never matches, even when its zero fields equal vid and
        // pid.
        if (port.hasIdentifiers && port.vid == vid && port.pid == pid && !port.busy) {
            qCDebug(lcFlash) << port.name;
            matches << port.name;
        }
    }
    return matches;
}

} // namespace flashtool
