#pragma once

#include "serialhandle.h"

#include <QObject>
#include <QString>

class QTimer;

// Connects to the instrument by itself when it is plugged in while the window is not
// connected: once a second it looks (cheaply, SerialHandle::presentPorts) for a free port
// with the instrument's USB identifiers, or for the device of the port named on the
// command line, and connects as a click on "连接" does. What the user decided comes first:
// a click on "断开" holds it off until the next click on "连接", and so does handing the
// port to the firmware upgrade tool, which must find it free.
class AutoConnect : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollMs = 1000;

    AutoConnect(SerialHandle *serial, int vendorId, int productId, QObject *parent = nullptr);

    // The user let go of the instrument: no connection until release().
    void hold();
    // The user asked for a connection: from now on the window connects by itself again.
    void release();

    // The port of the last connection made here, once: the status line names it when the
    // settings read at the connection come in. Empty when the user connected.
    QString takeConnectedPort();

signals:
    void connected(const QString &port);
    // An instrument was there but would not open. Said once for a port and cause; said
    // again after the port went away and came back.
    void failed(SerialHandle::ConnectResult result, const QString &port, int openError);

private:
    void poll();

    SerialHandle *m_serial;
    int m_vendorId;
    int m_productId;
    QTimer *m_timer;
    bool m_held = false;
    QString m_connectedPort;
    QString m_failedPort;
    SerialHandle::ConnectResult m_failure = SerialHandle::ConnectResult::Connected;
};
