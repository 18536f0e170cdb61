#include "refreshpacer.h"

RefreshPacer::RefreshPacer(int gapMs, QObject *parent)
    : QObject(parent)
    , gapMs(gapMs)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &RefreshPacer::runDue);
}

void RefreshPacer::request()
{
    if (timer.isActive())
        return;
    const qint64 wait = sinceLastEnded.isValid() ? qMax<qint64>(0, gapMs - sinceLastEnded.elapsed()) : 0;
    timer.start(int(wait));
}

void RefreshPacer::runDue()
{
    emit due();
    sinceLastEnded.start();
}
