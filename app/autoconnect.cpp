/*
 * A timer calls poll every kPollMs. poll does nothing while held or while the port is open; once a
 * matching port is present, it tries connectDevice and emits connected. A failure is reported
 * through failed once for each port and cause, which m_failedPort and m_failure remember.
 */
#include "autoconnect.h"

#include <QTimer>
#include <utility>

AutoConnect::AutoConnect(SerialHandle *serial, int vendorId, int productId, QObject *parent)
    : QObject(parent)
    , m_serial(serial)
    , m_vendorId(vendorId)
    , m_productId(productId)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &AutoConnect::poll);
    m_timer->start(kPollMs);
}

void AutoConnect::hold()
{
    m_held = true;
    m_connectedPort.clear();
}

void AutoConnect::release()
{
    m_held = false;
    m_failedPort.clear();
    m_connectedPort.clear();
}

QString AutoConnect::takeConnectedPort()
{
    // Returns the port and leaves m_connectedPort empty, so a second call gives an empty string.
    return std::exchange(m_connectedPort, QString());
}

void AutoConnect::poll()
{
    if (m_held || m_serial->isOpen())
        return;
    const QStringList ports = m_serial->presentPorts(m_vendorId, m_productId);
    if (ports.isEmpty()) {
        // Gone: when it comes back, a failure to open it is news again.
        m_failedPort.clear();
        return;
    }
    const SerialHandle::ConnectResult result = m_serial->connectDevice(m_vendorId, m_productId);
    const QString port = m_serial->lastPortName();
    if (result == SerialHandle::ConnectResult::Connected) {
        m_failedPort.clear();
        m_connectedPort = port;
        emit connected(port);
        return;
    }
    // Gone between the look and the open: nothing to tell.
    if (result == SerialHandle::ConnectResult::NoDevice || result == SerialHandle::ConnectResult::PortGone
        || port.isEmpty())
        return;
    // Example: if a port fails the same way every second, failed is emitted only once; a different
    // result on that port is reported again.
    if (port == m_failedPort && result == m_failure)
        return;
    m_failedPort = port;
    m_failure = result;
    emit failed(result, port, m_serial->lastOpenError());
}
