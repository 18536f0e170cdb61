#pragma once

#include <QObject>

class QSocketNotifier;

namespace sim {

// Command lines typed on standard input.
class Console : public QObject
{
    Q_OBJECT

public:
    explicit Console(QObject *parent = nullptr);

signals:
    void command(const QString &line);
    void endOfInput();

private:
    void readAvailable();

    QSocketNotifier *readable = nullptr;
    QByteArray partialLine;
};

} // namespace sim
