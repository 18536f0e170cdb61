/*
 * Lists the system's serial ports as plain entries, picks out the instrument's ports by USB vendor
 * and product identifiers, and reads those identifiers from an INI file. systemSerialPorts copies
 * what QSerialPortInfo reports into entries. matchingPortNames and busyPortNames then filter any
 * such list through one shared test, one for free ports and one for held ports. readDeviceIds
 * supplies the identifiers the filters are given.
 */
#include "portdiscovery.h"

#include "regularfile.h"

#include <QSerialPortInfo>
#include <QSettings>

QList<SerialPortEntry_T> systemSerialPorts()
{
    QList<SerialPortEntry_T> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        SerialPortEntry_T entry;
        entry.portName = info.portName();
        // Both identifiers must be reported. The filter checks this first, so a port lacking one
        // never matches, even when its missing value would equal a requested identifier.
        entry.hasIdentifiers = info.hasVendorIdentifier() && info.hasProductIdentifier();
        entry.vendorId = info.vendorIdentifier();
        entry.productId = info.productIdentifier();
        entry.busy = info.isBusy();
        ports.append(entry);
    }
    return ports;
}

namespace {

// The busy flag must equal `busy`, so each port with matching identifiers lands in exactly one of
// the two lists.
QStringList instrumentPorts(const QList<SerialPortEntry_T> &ports, int vendorId, int productId, bool busy)
{
    QStringList names;
    for (const SerialPortEntry_T &port : ports) {
        if (port.hasIdentifiers && port.vendorId == vendorId && port.productId == productId
            && port.busy == busy)
            names.append(port.portName);
    }
    return names;
}

} // namespace

QStringList matchingPortNames(const QList<SerialPortEntry_T> &ports, int vendorId, int productId)
{
    return instrumentPorts(ports, vendorId, productId, false);
}

QStringList busyPortNames(const QList<SerialPortEntry_T> &ports, int vendorId, int productId)
{
    return instrumentPorts(ports, vendorId, productId, true);
}

DeviceIds_T readDeviceIds(const QString &iniPath, bool writeBack)
{
    // An empty path means config.ini, resolved against the working directory.
    const QString path = iniPath.isEmpty() ? QStringLiteral("config.ini") : iniPath;
    DeviceIds_T ids;
    // A FIFO would block the reading for ever, and a write would replace a
    // device the name links to: anything but a regular file gives the defaults.
    if (!isRegularFileOrAbsent(path))
        return ids;
    QSettings ini(path, QSettings::IniFormat);
    // toInt gives 0 for a missing or non-numeric value, so such a key leaves the default in place.
    if (const int vendorId = ini.value(QStringLiteral("PIDVID/VID")).toInt())
        ids.vendorId = vendorId;
    // A non-zero PID returns at once and writes nothing, whatever VID held.
    if (const int productId = ini.value(QStringLiteral("PIDVID/PID")).toInt()) {
        ids.productId = productId;
        return ids;
    }
    if (!writeBack)
        return ids;
    // Example: VID 1234 with PID missing writes VID=1234 and PID=4097. With VID missing as well,
    // it writes VID=22102.
    ini.beginGroup(QStringLiteral("PIDVID"));
    ini.setValue(QStringLiteral("VID"), ids.vendorId);
    ini.setValue(QStringLiteral("PID"), DeviceIds_T::kDefaultProductId);
    ini.endGroup();
    // Writes the file now instead of leaving it to the QSettings destructor.
    ini.sync();
    return ids;
}
