#pragma once

#include <QByteArray>
#include <QObject>
#include <deque>

namespace sim {

class PreciseTimer;

// Hands the bytes read off the line to the instrument. Paced, it holds them until the real line
// could have carried them: a piece of n bytes read at time t arrives at the later of t and the
// previous piece's arrival, plus n / 25,600 s. A pseudo-terminal carries a 266-byte firmware
// block at once; the instrument at the other end of a real cable has it 10.4 ms later, and only
// then asks for the next one.
class LinkReader : public QObject
{
    Q_OBJECT

public:
    explicit LinkReader(bool pace, QObject *parent = nullptr);

    void take(const QByteArray &bytes);
    // The line closed: what has not arrived yet never will.
    void dropPending();

signals:
    // atNs: when the last byte was in, on monotonicNs()'s clock.
    void arrived(const QByteArray &bytes, qint64 atNs);

private:
    struct Piece
    {
        QByteArray bytes;
        qint64 dueNs = 0;
    };

    void deliverDue();

    const bool pace;
    PreciseTimer *timer;
    std::deque<Piece> pending;
    qint64 lastDueNs = 0;
};

} // namespace sim
