#pragma once

// Finding the instrument's port: the serial ports whose USB vendor and product
// identifiers are the configured ones (config.ini, group PIDVID) and that are free.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct SerialPortEntry_T
{
    QString portName;
    bool hasIdentifiers = false; // the port reports both a vendor and a product identifier
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool busy = false;
};

using SerialPortLister = std::function<QList<SerialPortEntry_T>()>;

// The system's ports, as QSerialPortInfo lists them.
QList<SerialPortEntry_T> systemSerialPorts();

// Names of the free ports with both identifiers equal to the given ones, in list order.
QStringList matchingPortNames(const QList<SerialPortEntry_T> &ports, int vendorId, int productId);
// The same for the ports another program holds.
QStringList busyPortNames(const QList<SerialPortEntry_T> &ports, int vendorId, int productId);

struct DeviceIds_T
{
    static constexpr int kDefaultVendorId = 22102; // 0x5656
    static constexpr int kDefaultProductId = 4097; // 0x1001
    int vendorId = kDefaultVendorId;
    int productId = kDefaultProductId;
};

// Reads PIDVID/VID and PIDVID/PID from the INI file ("config.ini" in the working
// directory unless a path is given); 0 or missing keeps the default. When PID is
// missing or 0 both keys are written back (VID as now in use, PID the default),
// unless `writeBack` is false.
DeviceIds_T readDeviceIds(const QString &iniPath = QString(), bool writeBack = true);
