#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Folds a flood of refresh requests into a few refreshes. The first request
// after a quiet spell is due at the next turn of the event loop, so a reading
// typed by hand shows at once; while readings pour in, each refresh comes at
// least `gapMs` after the previous one ended, so however long a refresh takes
// the window has that long to answer clicks and paint in between.
class RefreshPacer : public QObject
{
    Q_OBJECT

public:
    RefreshPacer(int gapMs, QObject *parent);

    // Asks for one refresh; requests before it runs are folded into it.
    void request();

signals:
    // The refresh, in an event of its own.
    void due();

private:
    void runDue();

    QTimer m_timer;
    QElapsedTimer m_sinceLastEnded;
    int m_gapMs;
};
