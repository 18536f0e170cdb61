#include "archivedocument.h"

ArchiveDocument::ArchiveDocument(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ArchiveDocument::Change>();
}

const Measurement_T *ArchiveDocument::measurementAt(int archiveIndex, int measurementIndex) const
{
    if (archiveIndex < 0 || archiveIndex >= m_archives.size())
        return nullptr;
    const QList<Measurement_T> &measurements = m_archives.at(archiveIndex).measurements;
    if (measurementIndex < 0 || measurementIndex >= measurements.size())
        return nullptr;
    return &measurements.at(measurementIndex);
}

// Only through the change functions: the pointer is into the list itself.
Measurement_T *ArchiveDocument::writableAt(int archiveIndex, int measurementIndex)
{
    if (!measurementAt(archiveIndex, measurementIndex))
        return nullptr;
    return &m_archives[archiveIndex].measurements[measurementIndex];
}

bool ArchiveDocument::isCurrent(int archiveIndex, int measurementIndex) const
{
    return m_current && archiveIndex == m_archiveIndex && measurementIndex == m_measurementIndex;
}

void ArchiveDocument::setCurrentPosition(int archiveIndex, int measurementIndex)
{
    m_archiveIndex = archiveIndex;
    m_measurementIndex = measurementIndex;
    relinkCurrent();
}

// Lists may reallocate or detach when they change, so the pointer is taken
// afresh from the position, never carried over.
void ArchiveDocument::relinkCurrent()
{
    m_current = writableAt(m_archiveIndex, m_measurementIndex);
}

void ArchiveDocument::markSaved(const QString &path)
{
    m_savedMark = m_changeCount;
    m_filePath = path;
    emit savedStateChanged();
}

void ArchiveDocument::forgetChanges()
{
    m_savedMark = m_changeCount;
    emit savedStateChanged();
}

Measurement_T ArchiveDocument::newLiveMeasurement()
{
    Measurement_T measurement;
    measurement.liveId = newLiveId();
    return measurement;
}

// Marks are never stored: they change what the table shows, not what a file would hold.
void ArchiveDocument::commit(const Change &change)
{
    relinkCurrent();
    const bool wasModified = isModified();
    if (change.kind != ChangeKind::Marks)
        ++m_changeCount;
    emit changed(change);
    if (isModified() != wasModified)
        emit savedStateChanged();
}

void ArchiveDocument::open(const QList<Archive_T> &archives, const QString &path)
{
    m_archives = archives;
    m_archiveIndex = 0;
    m_measurementIndex = 0;
    commit({ ChangeKind::Archives, -1, -1 });
    markSaved(path);
}

void ArchiveDocument::replaceArchives(const QList<Archive_T> &archives)
{
    m_archives = archives;
    commit({ ChangeKind::Archives, -1, -1 });
}

void ArchiveDocument::appendArchives(const QList<Archive_T> &archives)
{
    if (archives.isEmpty())
        return;
    m_archives.append(archives);
    commit({ ChangeKind::Archives, -1, -1 });
}

int ArchiveDocument::appendArchive(const Archive_T &archive)
{
    m_archives.append(archive);
    const int index = m_archives.size() - 1;
    commit({ ChangeKind::Archives, index, -1 });
    return index;
}

int ArchiveDocument::appendMeasurement(int archiveIndex, const Measurement_T &measurement)
{
    if (archiveIndex < 0 || archiveIndex >= m_archives.size())
        return -1;
    QList<Measurement_T> &measurements = m_archives[archiveIndex].measurements;
    measurements.append(measurement);
    const int index = measurements.size() - 1;
    commit({ ChangeKind::MeasurementAdded, archiveIndex, index });
    return index;
}

void ArchiveDocument::appendReading(int archiveIndex, int measurementIndex, const MeasureData_T &reading)
{
    Measurement_T *measurement = writableAt(archiveIndex, measurementIndex);
    if (!measurement)
        return;
    measurement->readings.append(reading);
    commit({ ChangeKind::ReadingAppended, archiveIndex, measurementIndex });
}

bool ArchiveDocument::removeEntry(int archiveIndex, int measurementIndex)
{
    if (archiveIndex < 0 || archiveIndex >= m_archives.size())
        return false;
    if (measurementIndex < 0) {
        m_archives.removeAt(archiveIndex);
    } else {
        if (!measurementAt(archiveIndex, measurementIndex))
            return false;
        m_archives[archiveIndex].measurements.removeAt(measurementIndex);
    }
    m_archiveIndex = -1;
    m_measurementIndex = -1;
    commit({ ChangeKind::Archives, archiveIndex, measurementIndex });
    return true;
}

bool ArchiveDocument::moveEntryUp(int archiveIndex, int measurementIndex)
{
    if (measurementIndex >= 0) {
        if (measurementIndex == 0 || !measurementAt(archiveIndex, measurementIndex))
            return false;
        m_archives[archiveIndex].measurements.swapItemsAt(measurementIndex, measurementIndex - 1);
    } else {
        if (archiveIndex <= 0 || archiveIndex >= m_archives.size())
            return false;
        m_archives.swapItemsAt(archiveIndex, archiveIndex - 1);
    }
    commit({ ChangeKind::Archives, archiveIndex, measurementIndex });
    return true;
}

bool ArchiveDocument::renameEntry(int archiveIndex, int measurementIndex, const QString &name)
{
    QString *stored = nullptr;
    if (measurementIndex < 0 && archiveIndex >= 0 && archiveIndex < m_archives.size())
        stored = &m_archives[archiveIndex].name;
    else if (Measurement_T *measurement = writableAt(archiveIndex, measurementIndex))
        stored = &measurement->name;
    if (!stored || *stored == name)
        return false;
    *stored = name;
    commit({ ChangeKind::Archives, archiveIndex, measurementIndex });
    return true;
}

void ArchiveDocument::editMeasurement(
    int archiveIndex, int measurementIndex, ChangeKind kind, const std::function<void(Measurement_T &)> &edit)
{
    Measurement_T *measurement = writableAt(archiveIndex, measurementIndex);
    if (!measurement)
        return;
    edit(*measurement);
    commit({ kind, archiveIndex, measurementIndex });
}

// The recovery writer reads the snapshot on its own thread while the window
// goes on, and the timer may take it while a dialog is open, with the code
// that opened the dialog holding a pointer into the archives. So the
// snapshot holds archives and measurements of its own: the document's lists
// are never shared and never move. Only their contents (names, readings,
// pictures) are shared, and copied when the document writes to them.
QList<Archive_T> ArchiveDocument::recoverySnapshot() const
{
    QList<Archive_T> snapshot;
    snapshot.reserve(m_archives.size());
    for (const Archive_T &archive : m_archives) {
        Archive_T copy(Qt::Uninitialized);
        copy.name = archive.name;
        copy.time = archive.time;
        copy.measurements.reserve(archive.measurements.size());
        for (const Measurement_T &measurement : archive.measurements)
            copy.measurements.append(measurement);
        snapshot.append(copy);
    }
    return snapshot;
}
