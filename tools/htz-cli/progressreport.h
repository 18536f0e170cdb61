#pragma once

#include <QString>
#include <cstdio>

// Progress on stderr: a bar redrawn in place on a terminal; elsewhere (a log, a pipe) one
// plain line at every tenth, so that logs stay short.
class ProgressReport
{
public:
    explicit ProgressReport(const QString &label, std::FILE *stream = stderr);

    void update(qint64 done, qint64 total);
    // Ends the bar's line on a terminal, so that a message after it starts on its own line.
    void close();

private:
    void drawBar(int percent, qint64 done, qint64 total);

    QString m_label;
    std::FILE *m_stream;
    bool m_terminal;
    int m_shownPercent = -1;
    bool m_barOpen = false;
};
