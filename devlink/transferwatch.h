#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The deadline of a transfer: it stalls when nothing new came for the stall time. Progress
// only notes the time and the timer looks at it when it fires, so the frames of a fast
// transfer cost no timer work.
class TransferWatch : public QObject
{
    Q_OBJECT

public:
    explicit TransferWatch(QObject *parent = nullptr);

    // A request went out: the stall time starts now.
    void start(int stallMs);
    void stop();
    // Something new toward completion arrived.
    void progress();
    // A frame of the transfer arrived, new or not (a repeat, a damaged frame).
    void heard() { m_heard = true; }

signals:
    // No progress for the stall time; `heard`: frames of the transfer still came meanwhile.
    void stalled(bool heard);

private:
    void check();

    QTimer m_timer;
    QElapsedTimer m_sinceProgress;
    int m_stallMs = 0;
    bool m_heard = false;
};
