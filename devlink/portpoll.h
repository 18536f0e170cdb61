#pragma once

// Looking for the instrument again and again (HTZ-710 while it is not connected, htz-cli's
// watch mode) at little cost. Listing the system's serial ports walks every tty of sysfs
// and udev's database: some 10 ms of processor time and 50 ms of waiting on a usual
// machine, too much to do every second. What changes when a port comes, goes, or is
// taken or let go by another program is cheap to see: the modification times of /dev,
// udev's database and the lock folder. The list is taken again only when they changed.

#include "portdiscovery.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <functional>

// The modification times of the folders that change with the system's serial ports: /dev
// (a device node comes or goes), /dev/serial/by-id and udev's database (udev has given
// the port its USB identifiers) and the lock folder (a program takes or lets go of a port).
QByteArray systemPortsStamp();

// A port list taken again only when it may have changed.
class PortListCache
{
public:
    using Stamp = std::function<QByteArray()>;
    using Clock = std::function<qint64()>; // milliseconds, monotonic (tests replace it)

    // After a change the list is taken at every call for this long: udev gives a new port
    // its identifiers a moment after its node appears, and two changes within one tick of
    // the file system's clock leave one time stamp.
    static constexpr qint64 kSettleMs = 2000;
    // And once in a while in any case, should a change have left no trace in the stamp.
    static constexpr qint64 kRefreshMs = 30000;

    // Without a stamp every call lists (a replaced lister knows its own changes).
    explicit PortListCache(SerialPortLister lister, Stamp stamp = {}, Clock clock = {});

    QList<SerialPortEntry_T> ports();

private:
    bool mustList(const QByteArray &stamp, qint64 now) const;

    SerialPortLister m_lister;
    Stamp m_stamp;
    Clock m_clock;
    QElapsedTimer m_elapsed;
    bool m_listed = false;
    QByteArray m_lastStamp;
    qint64 m_listedAt = 0;
    qint64 m_changedAt = -1; // when the stamp last changed; -1 never
    QList<SerialPortEntry_T> m_ports;
};

// The free ports with these USB identifiers there now, through the cache; a port named on the
// command line instead (portOverride) counts while its device exists, whatever the listing.
QStringList presentInstrumentPorts(
    PortListCache &cache, const QString &portOverride, int vendorId, int productId);
