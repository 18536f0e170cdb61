/*
 * Decides when listing the serial ports again is worth its cost. systemPortsStamp joins the
 * modification times of the folders where port devices, their links, udev data and lock files
 * appear. PortListCache compares that stamp on each call and lists again when it changed, during a
 * settling time after a change, and after a refresh interval. Otherwise it returns the last list.
 * presentInstrumentPorts goes through the cache unless a port is named.
 */
#include "portpoll.h"

#include "serial.h"
#include "uucplock.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace {

// The folder QSerialPortInfo looks for lock files in (the port layer writes them there).
std::string lockFolder()
{
    // Any port name serves here; only the folder before the last slash is kept.
    const std::string lockFile = UucpLock::lockFilePath("/dev/ttyACM0");
    const size_t slash = lockFile.rfind('/');
    return slash == std::string::npos ? std::string() : lockFile.substr(0, slash);
}

// Nanoseconds: a tmpfs folder's time moves with every change, however close together.
void appendModificationTime(QByteArray *stamp, const std::string &path)
{
    struct stat info;
    // A missing folder still adds "-;". Example: /dev/serial/by-id appearing when a device is
    // plugged in turns "-;" into a time, so the stamp changes.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        stamp->append("-;");
        return;
    }
    stamp->append(QByteArray::number(qint64(info.st_mtim.tv_sec)));
    stamp->append('.');
    stamp->append(QByteArray::number(qint64(info.st_mtim.tv_nsec)));
    stamp->append(';');
}

} // namespace

QByteArray systemPortsStamp()
{
    // Computed once per process, on the first call.
    static const std::string lock = lockFolder();
    QByteArray stamp;
    for (const std::string &folder :
        { std::string("/dev"), std::string("/dev/serial/by-id"), std::string("/run/udev/data"), lock })
        appendModificationTime(&stamp, folder);
    return stamp;
}

PortListCache::PortListCache(SerialPortLister lister, Stamp stamp, Clock clock)
    : m_lister(std::move(lister))
    , m_stamp(std::move(stamp))
    , m_clock(std::move(clock))
{
    m_elapsed.start();
}

QList<SerialPortEntry_T> PortListCache::ports()
{
    const qint64 now = m_clock ? m_clock() : m_elapsed.elapsed();
    const QByteArray stamp = m_stamp ? m_stamp() : QByteArray();
    // The time of a stamp change is recorded only after a first listing has been made.
    if (m_listed && stamp != m_lastStamp)
        m_changedAt = now;
    if (mustList(stamp, now)) {
        m_ports = m_lister();
        m_listed = true;
        m_listedAt = now;
    }
    m_lastStamp = stamp;
    return m_ports;
}

bool PortListCache::mustList(const QByteArray &stamp, qint64 now) const
{
    // Without a stamp function, every call lists the ports again.
    if (!m_stamp || !m_listed || stamp != m_lastStamp)
        return true;
    // Keeps listing for kSettleMs after the last change, so entries that appear after the stamp
    // last moved are still picked up.
    if (m_changedAt >= 0 && now - m_changedAt < kSettleMs)
        return true;
    // Even when nothing changed, the list is refreshed once kRefreshMs has passed since the last
    // listing.
    return now - m_listedAt >= kRefreshMs;
}

QStringList presentInstrumentPorts(
    PortListCache &cache, const QString &portOverride, int vendorId, int productId)
{
    if (portOverride.isEmpty())
        return matchingPortNames(cache.ports(), vendorId, productId);
    // A named port counts as present when its device path exists. Identifiers are not checked, and
    // the cache is not used.
    if (QFileInfo::exists(QString::fromStdString(serial::devicePath(portOverride.toStdString()))))
        return { portOverride };
    return {};
}
