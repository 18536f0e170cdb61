#pragma once

#include "archive.h"
#include "measurement.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The archives the window shows, the position of the current entry, and
// whether the archives hold changes that no file has. No widgets: the tree,
// the table and the panels show it and change it only through the functions
// below.
//
// Unsaved: every change advances a change counter; a save or an open records
// the counter as the saved mark, and isModified() compares the two. An undo
// stack attaches here: each change function becomes a command pushed on the
// stack, the counter becomes the stack's index and the saved mark its clean
// index (QUndoStack::setClean), so undoing back to the saved state leaves
// nothing unsaved.
//
// Each change emits changed() exactly once, after the archives have changed
// and the current position has been taken afresh, saying what changed and
// where, so a view redraws only what it shows of it.
class ArchiveDocument : public QObject
{
    Q_OBJECT

public:
    // What a change touched.
    enum class ChangeKind {
        Archives, // the list as a whole: archives added, removed, moved, renamed, replaced
        MeasurementAdded, // one measurement appended to an archive
        ReadingAppended, // one reading appended to a measurement (live readings)
        Readings, // readings of a measurement removed
        Marks, // marks on readings: never stored, so nothing becomes unsaved
        Picture, // the picture of a measurement
        Settings, // the setting codes and limits of a measurement
    };
    struct Change
    {
        ChangeKind kind;
        int archiveIndex; // -1: more than one archive
        int measurementIndex; // -1: an archive, or more than one measurement
    };

    explicit ArchiveDocument(QObject *parent = nullptr);

    const QList<Archive_T> &archives() const { return m_archives; }
    int currentArchiveIndex() const { return m_archiveIndex; }
    int currentMeasurementIndex() const { return m_measurementIndex; }
    // Null while an archive or nothing is current.
    const Measurement_T *currentMeasurement() const { return m_current; }
    // The same, for the views that keep its derived statistics up to date
    // (Measurement_T::updateStatistics); nothing else of it is written there.
    Measurement_T *displayedMeasurement() const { return m_current; }
    const Measurement_T *measurementAt(int archiveIndex, int measurementIndex) const;
    bool isCurrent(int archiveIndex, int measurementIndex) const;
    // Moving the position is no change of the archives.
    void setCurrentPosition(int archiveIndex, int measurementIndex);

    bool isModified() const { return m_changeCount != m_savedMark; }
    // The .dat file last opened (replacing the archives) or saved; empty for none.
    QString currentFile() const { return m_filePath; }
    // The archives are in `path` now.
    void markSaved(const QString &path);
    // The user let the changes go (the window closes without saving them).
    void forgetChanges();

    // A measurement that takes live readings, with an id of its own.
    Measurement_T newLiveMeasurement();

    // The change functions. Positions out of range change nothing.
    //
    // The archives of a file (or the window's first one): nothing unsaved,
    // the first measurement current.
    void open(const QList<Archive_T> &archives, const QString &path);
    // In place of the present ones (restored from a recovery file): unsaved.
    void replaceArchives(const QList<Archive_T> &archives);
    // After the present ones; an empty list changes nothing.
    void appendArchives(const QList<Archive_T> &archives);
    // Returns the new archive's index.
    int appendArchive(const Archive_T &archive);
    // Returns the new measurement's index, or -1.
    int appendMeasurement(int archiveIndex, const Measurement_T &measurement);
    void appendReading(int archiveIndex, int measurementIndex, const MeasureData_T &reading);
    // Removing an entry leaves nothing current. False: no such entry.
    bool removeEntry(int archiveIndex, int measurementIndex);
    // Swaps the entry with the one above it; false for the first one.
    bool moveEntryUp(int archiveIndex, int measurementIndex);
    // False when the entry had that name already.
    bool renameEntry(int archiveIndex, int measurementIndex, const QString &name);
    // Where a live reading went; `tookSettings`: an empty measurement took
    // the instrument's settings with it.
    struct LiveDestination
    {
        int archiveIndex;
        int measurementIndex;
        bool started; // into a live measurement made for it
        bool tookSettings;
    };
    // A reading the instrument pushed goes into a measurement made for live
    // readings, never into one downloaded or read from a file, and the
    // position stays: the current measurement when it was made for live
    // readings and holds their unit; else the one the last reading went
    // into, when it holds their unit; else a new live measurement, in the
    // current archive (the last one with none current, a new one with none
    // at all). `instrument`: the instrument's settings as last read, null
    // before any were.
    LiveDestination addLiveReading(const MeasureData_T &reading, const Measurement_T *instrument);
    // Any other edit of one measurement: `edit` changes what `kind` says.
    void editMeasurement(int archiveIndex, int measurementIndex, ChangeKind kind,
        const std::function<void(Measurement_T &)> &edit);

    // A copy for the recovery writer (see recoverySnapshot in the .cpp).
    QList<Archive_T> recoverySnapshot() const;

signals:
    void changed(const ArchiveDocument::Change &change);
    // isModified() or currentFile() may differ from before.
    void savedStateChanged();

private:
    struct LivePosition
    {
        int archiveIndex; // -1: a new archive
        int measurementIndex; // -1: a new live measurement
    };
    int newLiveId() { return m_nextLiveId++; }
    LivePosition routeLiveReading(const MeasureData_T &reading) const;
    LivePosition newLivePosition() const;
    int startLiveMeasurement(int archiveIndex, const MeasureData_T &reading, const Measurement_T *instrument);
    Measurement_T *writableAt(int archiveIndex, int measurementIndex);
    void relinkCurrent();
    void commit(const Change &change);

    QList<Archive_T> m_archives;
    int m_archiveIndex = -1;
    int m_measurementIndex = -1;
    Measurement_T *m_current = nullptr;
    quint64 m_changeCount = 0;
    quint64 m_savedMark = 0;
    QString m_filePath;
    int m_nextLiveId = 1;
    int m_liveTargetId = 0; // the measurement the last live reading went into
};

// The seven settings of the instrument a measurement takes (menu "同步信息到测量").
void copyInstrumentSettings(const Measurement_T &instrument, Measurement_T *measurement);

Q_DECLARE_METATYPE(ArchiveDocument::Change)
