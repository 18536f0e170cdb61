#include "uucplock.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Qt 5.15's search order on Linux; on Debian /var/lock is a link to /run/lock.
const char *const kLockDirectories[] = { "/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
    "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock" };

bool exists(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The port name as QSerialPort reports it ("/dev/" dropped), with '/' made '_'.
std::string lockFileName(const std::string &devicePath)
{
    const std::string devPrefix = "/dev/";
    std::string name = devicePath.compare(0, devPrefix.size(), devPrefix) == 0
        ? devicePath.substr(devPrefix.size())
        : devicePath;
    for (char &c : name) {
        if (c == '/')
            c = '_';
    }
    return "/LCK.." + name;
}

// The first number in the file; 0 when there is none (an empty or foreign file).
long ownerPid(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "re");
    if (!file)
        return 0;
    char line[64] = {};
    const bool gotLine = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return gotLine ? std::strtol(line, nullptr, 10) : 0;
}

bool processAlive(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// QSerialPort's QLockFile takes a lock whose second line does not name the running
// program of that PID for one left by a reused PID, and removes it.
std::string programName()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string name(path, static_cast<size_t>(length));
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size()
        && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.resize(name.size() - deleted.size());
    return name.substr(name.rfind('/') + 1);
}

// The PID as ten right-aligned digits and a newline (the UUCP form), then the program name.
std::string lockContent()
{
    char pid[16];
    std::snprintf(pid, sizeof pid, "%10ld\n", static_cast<long>(::getpid()));
    return pid + programName() + "\n";
}

// A private file with the final contents, so the lock appears complete in one link().
std::string writeTemporary(const std::string &lockPath)
{
    const std::string directory = lockPath.substr(0, lockPath.rfind('/'));
    static std::atomic<unsigned> counter { 0 };
    const std::string path
        = directory + "/LTMP." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd == -1)
        return std::string();
    const std::string content = lockContent();
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        return std::string();
    }
    return path;
}

} // namespace

std::string UucpLock::lockFilePath(const std::string &devicePath)
{
    const std::string fileName = lockFileName(devicePath);
    for (const char *directory : kLockDirectories) {
        const std::string path = directory + fileName;
        if (::access(directory, R_OK) == 0 && (exists(path) || ::access(directory, W_OK) == 0))
            return path;
    }
    return std::string();
}

bool UucpLock::acquire(const std::string &devicePath)
{
    release();
    const std::string path = lockFilePath(devicePath);
    if (path.empty())
        return true;
    const std::string temporary = writeTemporary(path);
    if (temporary.empty())
        return true;
    bool acquired = true;
    // Two rounds: the second one after removing a stale lock.
    for (int round = 0; round < 2; ++round) {
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            heldPath = path;
            break;
        }
        if (errno != EEXIST)
            break;
        if (processAlive(ownerPid(path))) {
            acquired = false;
            break;
        }
        ::unlink(path.c_str());
    }
    ::unlink(temporary.c_str());
    return acquired;
}

void UucpLock::release()
{
    if (heldPath.empty())
        return;
    if (ownerPid(heldPath) == ::getpid())
        ::unlink(heldPath.c_str());
    heldPath.clear();
}
