#pragma once

// Hands bytes to a connection as if its worker had read them from the port.

#include "serialhandle.h"

#include <QDateTime>
#include <QMetaObject>

inline void feed(SerialHandle &handle, const QByteArray &burst)
{
    QMetaObject::invokeMethod(&handle, "handleRead_RX", Qt::DirectConnection, Q_ARG(QByteArray, burst),
        Q_ARG(QDateTime, QDateTime::currentDateTime()));
}
