/*
 * Reads standard input without blocking the event loop and emits one command per non-empty trimmed
 * line, then endOfInput when input ends. A socket notifier triggers each read, and bytes wait in
 * partialLine until a newline completes them.
 */
#include "console.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sim {

Console::Console(QObject *parent)
    : QObject(parent)
{
    // Standard input is not an open descriptor here, so endOfInput is queued on the event loop,
    // where slots connected after construction still receive it.
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) {
        QTimer::singleShot(0, this, &Console::endOfInput);
        return;
    }
    readable = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(readable, &QSocketNotifier::activated, this, &Console::readAvailable);
}

void Console::readAvailable()
{
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        // Standard input stays readable at its end; stop watching it or the loop would spin.
        readable->setEnabled(false);
        // A last line without a trailing newline is still sent as a command.
        if (!partialLine.trimmed().isEmpty())
            emit command(QString::fromLocal8Bit(partialLine).trimmed());
        partialLine.clear();
        emit endOfInput();
        return;
    }
    partialLine.append(buffer, static_cast<int>(n));
    int end;
    while ((end = partialLine.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(partialLine.left(end)).trimmed();
        partialLine.remove(0, end + 1);
        if (!line.isEmpty())
            emit command(line);
    }
}

} // namespace sim
