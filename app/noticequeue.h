#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

// Message boxes about what the instrument did, opened one at a time and never from inside
// the code that handles received bytes: a notice waits for the event loop, and while its
// box, or any other modal dialog, is open the next one waits for it to close. A notice with the same text as
// one already waiting is not shown twice.
class NoticeQueue : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Information, Question, Warning };
    using Answer = std::function<void(QMessageBox::StandardButton)>;

    struct Notice
    {
        Kind kind = Kind::Information;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        Answer then; // called with the button chosen
    };

    explicit NoticeQueue(QWidget *parent);

    void post(const Notice &notice);
    void inform(const QString &text)
    {
        post({ Kind::Information, text, QMessageBox::Ok, QMessageBox::NoButton, {} });
    }
    void warn(const QString &text)
    {
        post({ Kind::Warning, text, QMessageBox::Ok, QMessageBox::NoButton, {} });
    }
    void ask(const QString &text, QMessageBox::StandardButton defaultButton, const Answer &then);

    // A box is open or waiting.
    bool isBusy() const { return m_showing || !m_waiting.isEmpty(); }

private:
    void showNext();

    QWidget *m_parent;
    QList<Notice> m_waiting;
    bool m_showing = false;
};
