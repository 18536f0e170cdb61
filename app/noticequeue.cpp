/*
 * Shows queued notices one at a time, always from the event loop. post drops a notice whose kind
 * and text match one still waiting. It appends the rest and, when no box is open, schedules
 * showNext with a zero-delay timer. showNext re-arms itself every kWaitBehindDialogMs while a
 * modal dialog is active. Otherwise it shows the first waiting notice, passes the chosen button to
 * its callback, and schedules the next one.
 */
#include "noticequeue.h"

#include "prompt.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {

// How often a waiting box looks whether the dialog in front of it has closed.
constexpr int kWaitBehindDialogMs = 50;

} // namespace

NoticeQueue::NoticeQueue(QWidget *parent)
    : QObject(parent)
    , m_parent(parent)
{ }

void NoticeQueue::ask(const QString &text, QMessageBox::StandardButton defaultButton, const Answer &then)
{
    post({ Kind::Question, text, QMessageBox::Yes | QMessageBox::No, defaultButton, then });
}

void NoticeQueue::post(const Notice &notice)
{
    // Only waiting notices are compared, so a notice whose box is open now can be posted again and
    // will show after it.
    const bool waiting = std::any_of(m_waiting.cbegin(), m_waiting.cend(),
        [&notice](const Notice &other) { return other.kind == notice.kind && other.text == notice.text; });
    if (waiting)
        return;
    m_waiting.append(notice);
    if (!m_showing)
        QTimer::singleShot(0, this, &NoticeQueue::showNext);
}

void NoticeQueue::showNext()
{
    if (m_showing || m_waiting.isEmpty())
        return;
    // An open question or dialog is answered first: the box waits behind it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kWaitBehindDialogMs, this, &NoticeQueue::showNext);
        return;
    }
    // While this is set, showNext returns at once, so a timer firing while the box is open cannot
    // open a second box.
    m_showing = true;
    const Notice notice = m_waiting.takeFirst();
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    switch (notice.kind) {
    case Kind::Information:
        answer = prompt().information(m_parent, QString(), notice.text, notice.buttons, notice.defaultButton);
        break;
    case Kind::Question:
        answer = prompt().question(m_parent, QString(), notice.text, notice.buttons, notice.defaultButton);
        break;
    case Kind::Warning:
        answer = prompt().warning(m_parent, QString(), notice.text, notice.buttons, notice.defaultButton);
        break;
    }
    // The callback runs with m_showing still true, so any notice it posts waits until this one is
    // finished.
    if (notice.then)
        notice.then(answer);
    m_showing = false;
    if (!m_waiting.isEmpty())
        QTimer::singleShot(0, this, &NoticeQueue::showNext);
}
