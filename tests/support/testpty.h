#pragma once

#include <QByteArray>
#include <string>

// A pseudo-terminal whose master side the test holds; the code under test opens the
// slave by path, as it would open the instrument's port.
class Pty
{
public:
    Pty();
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    const std::string &slavePath() const { return path; }
    // "3" for /dev/pts/3.
    std::string number() const;
    int masterFd() const { return master; }

    void write(const QByteArray &bytes);
    // Whatever arrives until count bytes are in or timeoutMs passes without them.
    QByteArray read(int count, int timeoutMs = 2000);
    // Hangs the slave up, as unplugging the instrument does.
    void closeMaster();

private:
    int master = -1;
    std::string path;
};
