#include "recoveryfile.h"

#include "applogging.h"
#include "datfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

namespace {

constexpr int kSlots = 16;
constexpr int kDefaultIntervalMs = 3000;

QString slotPath(const QString &folder, int slot, const char *suffix)
{
    return QDir(folder).filePath(
        QStringLiteral(".htz-710-recovery-%1.%2").arg(slot).arg(QLatin1String(suffix)));
}

std::unique_ptr<QLockFile> claim(const QString &lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    // A slot is free when its holder is gone, however long it held it.
    lock->setStaleLockTime(0);
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

} // namespace

// The thread that encodes and writes. Only the latest request counts: a
// snapshot waiting to be written is replaced by a newer one or by a removal.
class RecoveryWriter
{
public:
    RecoveryWriter(const QString &path, QObject *guiObject)
        : m_path(path)
        , m_guiObject(guiObject)
        , m_thread(QThread::create([this] { run(); }))
    {
        m_thread->start();
    }

    ~RecoveryWriter()
    {
        {
            QMutexLocker locker(&m_mutex);
            m_stopping = true;
        }
        m_wake.wakeAll();
        m_thread->wait();
    }

    void write(QList<Archive_T> &&archives) { request(Job::Write, std::move(archives)); }

    void remove() { request(Job::Remove, {}); }

    // Until every request made so far is done.
    void waitUntilIdle()
    {
        QMutexLocker locker(&m_mutex);
        while (m_pending != Job::None || m_busy)
            m_idle.wait(&m_mutex);
    }

private:
    enum class Job { None, Write, Remove };

    void request(Job job, QList<Archive_T> &&archives)
    {
        QList<Archive_T> replaced;
        {
            QMutexLocker locker(&m_mutex);
            m_pending = job;
            replaced.swap(m_archives);
            m_archives.swap(archives);
        }
        m_wake.wakeAll();
    }

    void run()
    {
        QMutexLocker locker(&m_mutex);
        for (;;) {
            while (m_pending == Job::None && !m_stopping)
                m_wake.wait(&m_mutex);
            if (m_pending == Job::None)
                return;
            const Job job = m_pending;
            QList<Archive_T> archives;
            archives.swap(m_archives);
            m_pending = Job::None;
            m_busy = true;
            locker.unlock();
            perform(job, archives);
            releaseOnGuiThread(std::move(archives));
            locker.relock();
            m_busy = false;
            m_idle.wakeAll();
        }
    }

    void perform(Job job, const QList<Archive_T> &archives)
    {
        if (job == Job::Remove) {
            QFile::remove(m_path);
            return;
        }
        QString why;
        if (!writeDatFile(m_path, archives, &why) && why != m_lastError) {
            qCWarning(lcApp) << "recovery file not written:" << m_path << why;
            m_lastError = why;
        }
    }

    // The snapshot holds the last reference to pictures the window has
    // replaced meanwhile; pixmaps are freed where they were made.
    void releaseOnGuiThread(QList<Archive_T> &&archives)
    {
        if (archives.isEmpty())
            return;
        QMetaObject::invokeMethod(
            m_guiObject, [released = std::move(archives)] { Q_UNUSED(released) }, Qt::QueuedConnection);
    }

    const QString m_path;
    QObject *const m_guiObject;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QWaitCondition m_idle;
    Job m_pending = Job::None;
    QList<Archive_T> m_archives;
    bool m_busy = false;
    bool m_stopping = false;
    QString m_lastError; // said once, not at every write
    std::unique_ptr<QThread> m_thread;
};

RecoveryFile::RecoveryFile(const QString &folder, Snapshot snapshot, QObject *parent)
    : QObject(parent)
    , m_snapshot(std::move(snapshot))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(kDefaultIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &RecoveryFile::write);
    if (!QDir().mkpath(folder)) {
        qCWarning(lcApp) << "no recovery file: cannot create" << folder;
        return;
    }
    claimSlots(folder);
    if (isActive())
        m_writer = std::make_unique<RecoveryWriter>(m_path, this);
    else
        qCWarning(lcApp) << "no recovery file: no free slot in" << folder;
}

RecoveryFile::~RecoveryFile()
{
    m_writer.reset(); // finishes what it was asked to do
}

// The first free slot is this window's; every other free slot that holds a
// file is a leftover, claimed until the window has dealt with it.
void RecoveryFile::claimSlots(const QString &folder)
{
    for (int slot = 1; slot <= kSlots; ++slot) {
        std::unique_ptr<QLockFile> lock = claim(slotPath(folder, slot, "lock"));
        if (!lock)
            continue;
        const QString path = slotPath(folder, slot, "dat");
        const bool hasFile = QFileInfo(path).isFile();
        if (!m_lock) {
            m_lock = std::move(lock);
            m_path = path;
            if (hasFile)
                m_leftovers.prepend({ path, nullptr });
        } else if (hasFile) {
            m_leftovers.append({ path, std::shared_ptr<QLockFile>(std::move(lock)) });
        }
    }
}

QStringList RecoveryFile::leftovers() const
{
    QStringList paths;
    for (const Leftover &leftover : m_leftovers)
        paths << leftover.path;
    return paths;
}

void RecoveryFile::restoredLeftover(const QString &path)
{
    writeNow(); // this window's own file keeps them now
    if (path != m_path)
        QFile::remove(path);
    forgetLeftover(path);
}

void RecoveryFile::discardLeftover(const QString &path)
{
    if (path == m_path)
        remove();
    else
        QFile::remove(path);
    forgetLeftover(path);
}

// Frees another slot's lock, after its file is gone: no window can find the
// file in a free slot meanwhile.
void RecoveryFile::forgetLeftover(const QString &path)
{
    for (int i = 0; i < m_leftovers.size(); ++i) {
        if (m_leftovers.at(i).path == path) {
            m_leftovers.removeAt(i);
            return;
        }
    }
}

void RecoveryFile::setInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void RecoveryFile::noteChange()
{
    if (isActive() && !m_timer->isActive())
        m_timer->start();
}

void RecoveryFile::write()
{
    if (isActive())
        m_writer->write(m_snapshot());
}

void RecoveryFile::waitForWriter()
{
    if (isActive())
        m_writer->waitUntilIdle();
}

void RecoveryFile::writeNow()
{
    if (!isActive())
        return;
    m_timer->stop();
    write();
    waitForWriter();
}

void RecoveryFile::remove()
{
    if (!isActive())
        return;
    m_timer->stop();
    m_writer->remove();
}
