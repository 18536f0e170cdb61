/*
 * Keeps the archive list, a current position with a pointer into that list, and a change counter
 * set against a saved mark. Each change function edits m_archives and then calls commit, which
 * retakes the current pointer, advances the counter unless only marks changed, emits changed, and
 * emits savedStateChanged when the unsaved state flips. addLiveReading sends a reading to the
 * current live measurement, then to the last live target found by id, then to a new live
 * measurement, and appends an archive if there is none. recoverySnapshot gives the recovery writer
 * lists of its own.
 */
#include "archivedocument.h"

#include "codetables.h"

namespace {

// A measurement made for live readings takes the instrument's settings as
// last read. A reading of another unit shows that they have changed since:
// then only its unit (and scale) is known.
void adoptInstrumentSettings(
    Measurement_T *measurement, const MeasureData_T &reading, const Measurement_T *instrument)
{
    const quint8 unit = static_cast<quint8>(reading.unit);
    measurement->unit = unit;
    // A unit of 0 gets no scale kind lookup, so the measurement keeps the scale kind it had.
    if (unit != 0)
        measurement->scaleKind = CodeTables::scaleKindForUnit(unit);
    // The settings are copied only when the instrument's last-read unit matches the reading's. The
    // copy then overwrites unit, with the same value, and scaleKind, with the instrument's own.
    if (instrument && instrument->unit == unit)
        copyInstrumentSettings(*instrument, measurement);
}

} // namespace

// Copies field by field, so members not listed here, such as readings, name and liveId, keep their
// values.
void copyInstrumentSettings(const Measurement_T &instrument, Measurement_T *measurement)
{
    measurement->upperLimit = instrument.upperLimit;
    measurement->lowerLimit = instrument.lowerLimit;
    measurement->impactDevice = instrument.impactDevice;
    measurement->scaleKind = instrument.scaleKind;
    measurement->material = instrument.material;
    measurement->unit = instrument.unit;
    measurement->impactDirection = instrument.impactDirection;
}

ArchiveDocument::ArchiveDocument(QObject *parent)
    : QObject(parent)
{
    // Registering Change lets changed() carry it through queued connections.
    qRegisterMetaType<ArchiveDocument::Change>();
}

const Measurement_T *ArchiveDocument::measurementAt(int archiveIndex, int measurementIndex) const
{
    // A negative or out-of-range index gives null rather than failing.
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
    // The const check runs first. The non-const operator[] may detach a shared list, which is why
    // a writable pointer comes only from here.
    if (!measurementAt(archiveIndex, measurementIndex))
        return nullptr;
    return &m_archives[archiveIndex].measurements[measurementIndex];
}

bool ArchiveDocument::isCurrent(int archiveIndex, int measurementIndex) const
{
    // Needs a linked pointer, so matching indices count as current only while they name a stored
    // measurement.
    return m_current && archiveIndex == m_archiveIndex && measurementIndex == m_measurementIndex;
}

void ArchiveDocument::setCurrentPosition(int archiveIndex, int measurementIndex)
{
    m_archiveIndex = archiveIndex;
    m_measurementIndex = measurementIndex;
    // An out-of-range position just leaves m_current null.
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
    // The mark takes the present count, so isModified is false until the next counted change.
    m_savedMark = m_changeCount;
    m_filePath = path;
    // This is emitted even when nothing was modified, since the file path may have changed.
    emit savedStateChanged();
}

void ArchiveDocument::forgetChanges()
{
    // Like markSaved, but the file path stays and nothing is written.
    m_savedMark = m_changeCount;
    emit savedStateChanged();
}

Measurement_T ArchiveDocument::newLiveMeasurement()
{
    Measurement_T measurement;
    // Ids count up from 1 in each document, so a live id is never 0, the value routeLiveReading
    // treats as none.
    measurement.liveId = newLiveId();
    return measurement;
}

// Marks are never stored: they change what the table shows, not what a file would hold.
void ArchiveDocument::commit(const Change &change)
{
    // The pointer is retaken first, so slots of changed() see m_current pointing into the edited
    // list, or null when the position is gone.
    relinkCurrent();
    // The state is compared before and after the change. Example: count 5 and mark 5, then one
    // change makes the count 6, so savedStateChanged fires. A second change (count 7) does not
    // fire it.
    const bool wasModified = isModified();
    if (change.kind != ChangeKind::Marks)
        ++m_changeCount;
    emit changed(change);
    if (isModified() != wasModified)
        emit savedStateChanged();
}

void ArchiveDocument::open(const QList<Archive_T> &archives, const QString &path)
{
    // The first measurement of the first archive becomes current. If the file has no archive, or
    // that archive has no measurement, commit leaves m_current null.
    m_archives = archives;
    m_archiveIndex = 0;
    m_measurementIndex = 0;
    // commit raises the counter and markSaved then sets the mark to it, so an opened file starts
    // unmodified. savedStateChanged may be emitted twice.
    commit({ ChangeKind::Archives, -1, -1 });
    markSaved(path);
}

void ArchiveDocument::replaceArchives(const QList<Archive_T> &archives)
{
    // The position is kept. Indices still in range now name entries of the new archives; others
    // leave nothing current.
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
    // The index is taken after the append, so it is the last position, and the Change names that
    // archive alone.
    const int index = m_archives.size() - 1;
    commit({ ChangeKind::Archives, index, -1 });
    return index;
}

int ArchiveDocument::appendMeasurement(int archiveIndex, const Measurement_T &measurement)
{
    // Only the archive index is checked; -1 goes back to the caller and nothing is committed.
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
    // An invalid position returns before commit, so nothing is counted.
    measurement->readings.append(reading);
    commit({ ChangeKind::ReadingAppended, archiveIndex, measurementIndex });
}

bool ArchiveDocument::removeEntry(int archiveIndex, int measurementIndex)
{
    if (archiveIndex < 0 || archiveIndex >= m_archives.size())
        return false;
    // A negative measurement index removes the whole archive, with its measurements.
    if (measurementIndex < 0) {
        m_archives.removeAt(archiveIndex);
    } else {
        if (!measurementAt(archiveIndex, measurementIndex))
            return false;
        m_archives[archiveIndex].measurements.removeAt(measurementIndex);
    }
    // The position is cleared after any removal, so commit's relink leaves m_current null rather
    // than pointing at the entry that moved into that slot.
    m_archiveIndex = -1;
    m_measurementIndex = -1;
    // The Change carries the indices the removed entry had, which may no longer exist.
    commit({ ChangeKind::Archives, archiveIndex, measurementIndex });
    return true;
}

bool ArchiveDocument::moveEntryUp(int archiveIndex, int measurementIndex)
{
    // A measurement moves within its archive. With a negative measurement index, the archive moves
    // within the list. Index 0 is already first in either case.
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
    // A negative measurement index with a valid archive names the archive. Anything else goes to
    // writableAt, which checks both indices.
    if (measurementIndex < 0 && archiveIndex >= 0 && archiveIndex < m_archives.size())
        stored = &m_archives[archiveIndex].name;
    else if (Measurement_T *measurement = writableAt(archiveIndex, measurementIndex))
        stored = &measurement->name;
    // An unchanged name commits nothing, so the document does not become modified.
    if (!stored || *stored == name)
        return false;
    *stored = name;
    commit({ ChangeKind::Archives, archiveIndex, measurementIndex });
    return true;
}

ArchiveDocument::LiveDestination ArchiveDocument::addLiveReading(
    const MeasureData_T &reading, const Measurement_T *instrument)
{
    // With no measurement current a stale position must not make the new one current.
    if (!m_current)
        m_measurementIndex = -1;
    // Example: the current measurement was downloaded (liveId 0), and the last live target accepts
    // the reading's unit. The route is then that target's position, and no measurement is started.
    const LivePosition route = routeLiveReading(reading);
    int archiveIndex = route.archiveIndex;
    // The route gives -1 only when the document has no archive at all (size − 1 in
    // newLivePosition).
    if (archiveIndex < 0)
        archiveIndex = appendArchive(Archive_T());
    const bool started = route.measurementIndex < 0;
    const int measurementIndex
        = started ? startLiveMeasurement(archiveIndex, reading, instrument) : route.measurementIndex;

    // An empty measurement the user made takes its settings with its first reading.
    const Measurement_T *target = measurementAt(archiveIndex, measurementIndex);
    // A target with no readings and unit 0 takes the reading's unit, and also the instrument's
    // settings when the units match. This is a Settings change made before the reading is
    // appended, so two changed() signals follow.
    const bool adopting = target->readings.isEmpty() && target->unit == 0;
    if (adopting)
        editMeasurement(archiveIndex, measurementIndex, ChangeKind::Settings,
            [&](Measurement_T &measurement) { adoptInstrumentSettings(&measurement, reading, instrument); });
    appendReading(archiveIndex, measurementIndex, reading);
    // The target is recorded by liveId, not position, so later readings find it after entries
    // move.
    m_liveTargetId = measurementAt(archiveIndex, measurementIndex)->liveId;
    return { archiveIndex, measurementIndex, started, adopting };
}

ArchiveDocument::LivePosition ArchiveDocument::routeLiveReading(const MeasureData_T &reading) const
{
    const quint8 unit = static_cast<quint8>(reading.unit);
    // The current measurement is used only when it was made for live readings and accepts the
    // unit.
    if (m_current && m_current->liveId != 0 && m_current->acceptsReadingUnit(unit))
        return { m_archiveIndex, m_measurementIndex };
    // A scan for the last live target follows. The first match decides: if it refuses the unit,
    // the reading goes to a new measurement and the search ends. With m_liveTargetId 0, nothing
    // matches.
    for (int a = 0; a < m_archives.size(); ++a) {
        const QList<Measurement_T> &measurements = m_archives.at(a).measurements;
        for (int m = 0; m < measurements.size(); ++m) {
            if (m_liveTargetId != 0 && measurements.at(m).liveId == m_liveTargetId)
                return measurements.at(m).acceptsReadingUnit(unit) ? LivePosition { a, m }
                                                                   : newLivePosition();
        }
    }
    return newLivePosition();
}

ArchiveDocument::LivePosition ArchiveDocument::newLivePosition() const
{
    // The current archive is used whenever the position names one, even with no measurement
    // current. Otherwise the last archive is used, or -1 when there are none.
    if (m_archiveIndex >= 0 && m_archiveIndex < m_archives.size())
        return { m_archiveIndex, -1 };
    return { int(m_archives.size()) - 1, -1 };
}

// Returns its index.
int ArchiveDocument::startLiveMeasurement(
    int archiveIndex, const MeasureData_T &reading, const Measurement_T *instrument)
{
    // The measurement starts from forLiveReading, then takes the unit and instrument settings,
    // then a fresh id. appendMeasurement commits it as a MeasurementAdded change.
    Measurement_T measurement = Measurement_T::forLiveReading(reading);
    adoptInstrumentSettings(&measurement, reading, instrument);
    measurement.liveId = newLiveId();
    return appendMeasurement(archiveIndex, measurement);
}

void ArchiveDocument::editMeasurement(
    int archiveIndex, int measurementIndex, ChangeKind kind, const std::function<void(Measurement_T &)> &edit)
{
    Measurement_T *measurement = writableAt(archiveIndex, measurementIndex);
    if (!measurement)
        return;
    // edit runs only on a stored measurement, in place, and commit then counts and announces it
    // once, under the caller's kind.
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
        // The copy is built from Qt::Uninitialized and then given name, time and measurements.
        // Archive_T members not assigned here are not taken from the archive.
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
