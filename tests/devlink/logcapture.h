/*
 * Captures debug output while an object lives: the constructor installs a handler that appends
 * each message to one static list, lines() and linesStartingWith() read that list, and the
 * destructor reinstalls the previous handler.
 */
#pragma once

// Collects the debug log while it lives, so tests can check which lines a step wrote.

#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        // Messages from before construction are dropped by the clear above.
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    QStringList lines() const { return s_lines; }
    QStringList linesStartingWith(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : s_lines)
            if (line.startsWith(prefix))
                found.append(line);
        return found;
    }
    void clear() { s_lines.clear(); }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_lines.append(message);
    }

    // Static because the handler is a plain function; captures alive at once share and clear one
    // list.
    inline static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
