/*
 * Finds what the system reports about the device behind a port path. It resolves both the given
 * path and each listed port's location to the device itself. The first port that matches supplies
 * serial number, identifiers, maker and description. With no match, only the path is filled in.
 */
#include "portidentity.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

// A port may be named through a link (/dev/serial/by-id/...): compare the devices themselves.
QString devicePath(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so such a path is compared as
    // given.
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

InstrumentIdentity_T portIdentity(const QString &portPath)
{
    InstrumentIdentity_T identity;
    identity.port = portPath;
    const QString device = devicePath(portPath);
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (devicePath(info.systemLocation()) != device)
            continue;
        identity.serialNumber = info.serialNumber();
        // The identifiers are taken only as a pair; otherwise they keep InstrumentIdentity_T's
        // defaults.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            identity.vendorId = info.vendorIdentifier();
            identity.productId = info.productIdentifier();
        }
        identity.manufacturer = info.manufacturer();
        identity.description = info.description();
        break;
    }
    return identity;
}
