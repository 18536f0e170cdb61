/*
 * Keeps the stall deadline on a single-shot timer. Progress only restarts an elapsed clock, and
 * check either re-arms the timer for the rest of the stall time or emits stalled.
 */
#include "transferwatch.h"

TransferWatch::TransferWatch(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TransferWatch::check);
}

void TransferWatch::start(int stallMs)
{
    m_stallMs = stallMs;
    m_heard = false;
    m_sinceProgress.start();
    m_timer.start(stallMs);
}

void TransferWatch::stop()
{
    m_timer.stop();
}

void TransferWatch::progress()
{
    m_heard = false;
    m_sinceProgress.start();
}

void TransferWatch::check()
{
    const qint64 quiet = m_sinceProgress.elapsed();
    // With a 5000 ms stall time and progress at 3000 ms, quiet is 2000 when the timer fires, so it
    // waits 3000 ms more.
    if (quiet < m_stallMs) {
        m_timer.start(int(m_stallMs - quiet));
        return;
    }
    emit stalled(m_heard);
}
