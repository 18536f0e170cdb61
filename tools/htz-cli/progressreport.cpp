/*
 * Prints a download's progress to a stream, in a way chosen once at construction by whether that
 * stream is a terminal. A terminal gets a bar redrawn in place with a carriage return; anything
 * else gets one line per tenth. m_shownPercent keeps the last percent so that output only follows
 * a change, and close() ends an open bar line.
 */
#include "progressreport.h"

#include <unistd.h>

namespace {

constexpr int BarWidth = 40;
constexpr int LineStep = 10;

} // namespace

ProgressReport::ProgressReport(const QString &label, std::FILE *stream)
    : m_label(label)
    , m_stream(stream)
    , m_terminal(isatty(fileno(stream)) == 1)
{ }

void ProgressReport::update(qint64 done, qint64 total)
{
    // A total of zero or less shows 0%, and the ratio is clamped to 0..100: 512 of 2048 gives 25.
    const int percent = total > 0 ? int(qBound<qint64>(0, done * 100 / total, 100)) : 0;
    if (m_terminal) {
        // done == total redraws even without a change in percent, so the final byte count is
        // shown.
        if (percent != m_shownPercent || done == total)
            drawBar(percent, done, total);
    } else if (percent / LineStep > m_shownPercent / LineStep || m_shownPercent < 0) {
        std::fprintf(m_stream, "%s: %d%%\n", m_label.toUtf8().constData(), percent / LineStep * LineStep);
        std::fflush(m_stream);
    }
    m_shownPercent = percent;
}

void ProgressReport::drawBar(int percent, qint64 done, qint64 total)
{
    // Integer division: 25% of 40 columns fills 10.
    const int filled = percent * BarWidth / 100;
    const QString bar = QString(filled, QLatin1Char('#')) + QString(BarWidth - filled, QLatin1Char('.'));
    std::fprintf(m_stream, "\r%s [%s] %3d%%  %lld/%lld bytes", m_label.toUtf8().constData(),
        bar.toLatin1().constData(), percent, static_cast<long long>(done), static_cast<long long>(total));
    std::fflush(m_stream);
    m_barOpen = true;
}

void ProgressReport::close()
{
    if (m_barOpen)
        std::fputc('\n', m_stream);
    m_barOpen = false;
}
