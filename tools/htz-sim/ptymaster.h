#pragma once

#include <QByteArray>
#include <QString>

namespace sim {

// The controlling side of a pseudo-terminal: the simulator holds the master, the program under
// test opens the slave as its serial port.
class PtyMaster
{
public:
    enum class Io { Done, WouldBlock, NoListener };

    PtyMaster() = default;
    ~PtyMaster();
    PtyMaster(const PtyMaster &) = delete;
    PtyMaster &operator=(const PtyMaster &) = delete;

    // Opens a master in raw mode (non-blocking); false with a reason on failure.
    bool open(QString *error);
    void close();

    int fd() const { return master; }
    QString slavePath() const { return slave; }

    // True while some process has the slave open. Before anyone opened it, the line counts as
    // unattended too: open() opens and closes the slave once so both cases look the same.
    bool listenerPresent() const;

    // Bytes sent but not yet read on the slave side; -1 when that cannot be seen (the port is
    // held exclusively). Used to hang up only once the program has read what was sent: a hang-up
    // discards whatever is still unread.
    int unreadBySlave();

    Io read(QByteArray *bytes);
    Io write(const char *data, int size, int *written);

private:
    int master = -1;
    int slaveProbe = -1;
    QString slave;
};

} // namespace sim
