#pragma once

#include <QObject>

class QSocketNotifier;

namespace sim {

// Nanoseconds on the monotonic clock: the one time line of the link's two directions.
qint64 monotonicNs();

// A single-shot timer to the nanosecond (a timerfd watched by the event loop). Pacing at the
// link's rate waits 0.43 ms for an 11-byte frame; a millisecond QTimer would make that 1 ms.
class PreciseTimer : public QObject
{
    Q_OBJECT

public:
    explicit PreciseTimer(QObject *parent = nullptr);
    ~PreciseTimer() override;

    // Fires once, ns nanoseconds from now (at once for ns <= 0); replaces a pending start.
    void startAfterNs(qint64 ns);
    void stop();
    bool isActive() const { return active; }

signals:
    void timeout();

private:
    void expired();
    void arm(qint64 ns);

    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    bool active = false;
    qint64 deadlineNs = 0;
};

} // namespace sim
