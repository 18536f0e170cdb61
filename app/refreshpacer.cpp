/*
 * Schedules due on a single-shot timer whose delay is whatever is left of the gap since the last
 * refresh ended.
 */
#include "refreshpacer.h"

RefreshPacer::RefreshPacer(int gapMs, QObject *parent)
    : QObject(parent)
    , m_gapMs(gapMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RefreshPacer::runDue);
}

void RefreshPacer::request()
{
    if (m_timer.isActive())
        return;
    // With a gap of 200 and 50 ms elapsed, the wait is 150; before the first refresh, it is 0.
    const qint64 wait = m_sinceLastEnded.isValid() ? qMax<qint64>(0, m_gapMs - m_sinceLastEnded.elapsed()) : 0;
    m_timer.start(int(wait));
}

void RefreshPacer::runDue()
{
    emit due();
    m_sinceLastEnded.start();
}
