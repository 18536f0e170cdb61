#pragma once

#include <string>

// The conventional "LCK..<name>" lock file of a serial device, which minicom and QSerialPort
// honour and QSerialPortInfo::isBusy() reads: the holder's PID in the first line (ten
// right-aligned digits), its program name in the second, as QSerialPort's QLockFile expects.
// Directory and name are chosen exactly as Qt does, so both sides look at the same file.
class UucpLock
{
public:
    UucpLock() = default;
    UucpLock(const UucpLock &) = delete;
    UucpLock &operator=(const UucpLock &) = delete;
    ~UucpLock() { release(); }

    // "/dev/ttyACM0" -> "/var/lock/LCK..ttyACM0", "/dev/pts/3" -> "/var/lock/LCK..pts_3".
    // Empty when no lock directory can be used.
    static std::string lockFilePath(const std::string &devicePath);

    // Takes the lock for this process; a lock file whose process is gone (or that names
    // no process at all) is taken over.
    // False when a live process holds it. Where no lock file can be written at all the
    // port is still usable, so that case counts as success without a file.
    bool acquire(const std::string &devicePath);
    void release();

private:
    std::string heldPath;
};
