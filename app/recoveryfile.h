#pragma once

#include "archive.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;
class QTimer;
class RecoveryWriter;

// Unsaved archives kept on disk while they are unsaved, so that a crash, a
// kill or a power loss loses nothing: a .dat file in the data folder,
// rewritten atomically at most every few seconds after a change, and
// removed once the archives are saved or discarded.
//
// Every running window holds a slot of its own (".htz-710-recovery-N.dat",
// claimed by a lock file beside it), so two windows never write the same
// file. A recovery file in a slot that nobody holds was left by a window that
// ended without saving: leftovers() lists them for the window to offer.
//
// Encoding and writing run on a thread of their own. The GUI thread only
// takes a snapshot of the archives, also while a dialog is open (its event
// loop runs the timer): the snapshot must then leave every archive and
// measurement the window holds where it is, since the code that opened the
// dialog may hold a pointer into them (see ArchiveDocument::recoverySnapshot()).
class RecoveryFile : public QObject
{
    Q_OBJECT

public:
    using Snapshot = std::function<QList<Archive_T>()>;

    // `folder` ends with "/" and is created when missing.
    RecoveryFile(const QString &folder, Snapshot snapshot, QObject *parent = nullptr);
    ~RecoveryFile() override; // finishes the write under way

    // False when no slot could be claimed (the folder cannot be written):
    // the window then runs without a recovery file.
    bool isActive() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    // Recovery files left by windows that ended without saving, this
    // window's own slot first. Their slots stay claimed until the window has
    // restored or discarded them, so no other window offers them meanwhile.
    QStringList leftovers() const;
    // The leftover's archives are in this window's now: they are written to
    // this window's own file before the leftover goes.
    void restoredLeftover(const QString &path);
    void discardLeftover(const QString &path);

    // After a change: writes a snapshot once the interval has passed.
    void noteChange();
    // Takes a snapshot and hands it to the writer thread, without waiting.
    void write();
    // Until the writer thread has done what it was asked.
    void waitForWriter();
    // Writes a snapshot now and waits until it is on the disk.
    void writeNow();
    // The archives are saved or discarded: no recovery file.
    void remove();

    // At most one write per interval (milliseconds).
    void setInterval(int milliseconds);

private:
    void claimSlots(const QString &folder);
    void forgetLeftover(const QString &path);

    Snapshot m_snapshot;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    struct Leftover
    {
        QString path;
        std::shared_ptr<QLockFile> lock; // null for this window's own slot
    };
    QList<Leftover> m_leftovers;
    QTimer *m_timer = nullptr;
    std::unique_ptr<RecoveryWriter> m_writer;
};
