// The archives behind the window: every change goes through the document,
// which says once what changed and knows whether it is unsaved.
#include "archivedocument.h"
#include "datatable.h"
#include "navbutton.h"
#include "scriptedprompt.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>
#include <functional>

namespace {

using Kind = ArchiveDocument::ChangeKind;
using Edit = std::function<void(ArchiveDocument &)>;

MeasureData_T reading(float value)
{
    MeasureData_T r;
    r.value = value;
    r.unit = 1;
    return r;
}

// Adds one reading per value, in the given order, so an omitted list gives a measurement with no
// readings at all.
Measurement_T measurement(const QString &name, const QList<float> &values = {})
{
    Measurement_T m;
    m.name = name;
    for (float value : values)
        m.readings.append(reading(value));
    return m;
}

Archive_T archive(const QString &name, const QList<Measurement_T> &measurements)
{
    Archive_T a;
    a.name = name;
    a.measurements = measurements;
    return a;
}

// "A" holding "m1" (one reading) and "m2", then "B" with nothing, as opened
// from a file: nothing unsaved.
void openSample(ArchiveDocument &document)
{
    document.open(
        { archive("A", { measurement("m1", { 400 }), measurement("m2") }), archive("B", {}) }, "/data/a.dat");
}

// Flattens the document into one "name[child,child]" string per archive, so a single QCOMPARE
// checks both order and nesting; readings do not appear, and an archive with no measurements gives
// "name[]".
QStringList names(const ArchiveDocument &document)
{
    QStringList out;
    for (const Archive_T &a : document.archives()) {
        QStringList children;
        for (const Measurement_T &m : a.measurements)
            children << m.name;
        out << a.name + "[" + children.join(",") + "]";
    }
    return out;
}

} // namespace

// Registers Edit with the meta-type system so that QTest data columns can carry a lambda, letting
// each row supply the edit to run on a freshly opened document.
Q_DECLARE_METATYPE(Edit)

class TestArchiveDocument : public QObject
{
    Q_OBJECT

private slots:
    void openedArchivesAreSaved();
    void editsLeaveUnsaved_data();
    void editsLeaveUnsaved();
    void editsThatChangeNothing_data();
    void editsThatChangeNothing();
    void marksAreNeverUnsaved();
    void saveClearsModified();
    void currentFollowsTheList();
    void removingLeavesNothingCurrent();
    void snapshotSharesNoList();
    void tableEditReachesDocument();
};

void TestArchiveDocument::openedArchivesAreSaved()
{
    ArchiveDocument document;
    openSample(document);
    // Opening is not an unsaved change, and it makes the first measurement of the first archive
    // current.
    QVERIFY(!document.isModified());
    QCOMPARE(document.currentFile(), QString("/data/a.dat"));
    QCOMPARE(names(document), QStringList({ "A[m1,m2]", "B[]" }));
    QCOMPARE(document.currentMeasurement()->name, QString("m1"));
}

// Each row gives the edit, the ChangeKind it must report, the archive and measurement index
// carried in the Change, and names() afterwards; -1 stands for "no measurement" or "the whole
// list".
void TestArchiveDocument::editsLeaveUnsaved_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("archiveIndex");
    QTest::addColumn<int>("measurementIndex");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("new archive") << Edit([](ArchiveDocument &d) {
        // Returns the new archive's index: A and B hold 0 and 1, so "C" lands at 2.
        QCOMPARE(d.appendArchive(archive("C", {})), 2);
    }) << int(Kind::Archives) << 2
                                 << -1 << QStringList { "A[m1,m2]", "B[]", "C[]" };
    QTest::newRow("new measurement") << Edit([](ArchiveDocument &d) {
        // B was empty, so the new measurement gets index 0 inside archive 1.
        QCOMPARE(d.appendMeasurement(1, measurement("n")), 0);
    }) << int(Kind::MeasurementAdded) << 1
                                     << 0 << QStringList { "A[m1,m2]", "B[n]" };
    // An appended reading is reported as ReadingAppended at (0, 1); names() stays the same because
    // it lists no readings.
    QTest::newRow("live reading") << Edit([](ArchiveDocument &d) { d.appendReading(0, 1, reading(500)); })
                                  << int(Kind::ReadingAppended) << 0 << 1
                                  << QStringList { "A[m1,m2]", "B[]" };
    QTest::newRow("delete measurement") << Edit([](ArchiveDocument &d) { QVERIFY(d.removeEntry(0, 0)); })
                                        << int(Kind::Archives) << 0 << 0 << QStringList { "A[m2]", "B[]" };
    // Deleting a whole archive reports measurementIndex -1, the same form the edit was called
    // with.
    QTest::newRow("delete archive") << Edit([](ArchiveDocument &d) { QVERIFY(d.removeEntry(0, -1)); })
                                    << int(Kind::Archives) << 0 << -1 << QStringList { "B[]" };
    QTest::newRow("move measurement up")
        << Edit([](ArchiveDocument &d) { QVERIFY(d.moveEntryUp(0, 1)); }) << int(Kind::Archives) << 0 << 1
        << QStringList { "A[m2,m1]", "B[]" };
    QTest::newRow("move archive up") << Edit([](ArchiveDocument &d) { QVERIFY(d.moveEntryUp(1, -1)); })
                                     << int(Kind::Archives) << 1 << -1 << QStringList { "B[]", "A[m1,m2]" };
    QTest::newRow("rename measurement") << Edit([](ArchiveDocument &d) { QVERIFY(d.renameEntry(0, 1, "x")); })
                                        << int(Kind::Archives) << 0 << 1 << QStringList { "A[m1,x]", "B[]" };
    QTest::newRow("rename archive") << Edit([](ArchiveDocument &d) { QVERIFY(d.renameEntry(1, -1, "y")); })
                                    << int(Kind::Archives) << 1 << -1 << QStringList { "A[m1,m2]", "y[]" };
    QTest::newRow("picture") << Edit([](ArchiveDocument &d) {
        // editMeasurement reports whatever kind it is given, here Picture, at the position it
        // edited.
        d.editMeasurement(0, 0, Kind::Picture, [](Measurement_T &m) { m.picture = QPixmap(4, 4); });
    }) << int(Kind::Picture) << 0
                             << 0 << QStringList { "A[m1,m2]", "B[]" };
    // Adding a file's archives or replacing the whole list reports -1 for both indices, since no
    // single entry is meant.
    QTest::newRow("merge archives of a file")
        << Edit([](ArchiveDocument &d) { d.appendArchives({ archive("F", { measurement("f") }) }); })
        << int(Kind::Archives) << -1 << -1 << QStringList { "A[m1,m2]", "B[]", "F[f]" };
    QTest::newRow("restore in place")
        << Edit([](ArchiveDocument &d) { d.replaceArchives({ archive("R", {}) }); }) << int(Kind::Archives)
        << -1 << -1 << QStringList { "R[]" };
}

// One change: one signal saying what and where, and the archives unsaved.
void TestArchiveDocument::editsLeaveUnsaved()
{
    QFETCH(Edit, edit);
    QFETCH(int, kind);
    QFETCH(int, archiveIndex);
    QFETCH(int, measurementIndex);
    QFETCH(QStringList, after);
    ArchiveDocument document;
    openSample(document);
    // The spies are attached only after openSample, so signals from opening are not counted.
    QSignalSpy changed(&document, &ArchiveDocument::changed);
    QSignalSpy savedState(&document, &ArchiveDocument::savedStateChanged);

    edit(document);

    QCOMPARE(changed.size(), 1);
    // The Change travels as the signal's first argument and must be fetched as a QVariant of
    // ArchiveDocument::Change.
    const auto change = changed.at(0).at(0).value<ArchiveDocument::Change>();
    QCOMPARE(int(change.kind), kind);
    QCOMPARE(change.archiveIndex, archiveIndex);
    QCOMPARE(change.measurementIndex, measurementIndex);
    QVERIFY(document.isModified());
    // The saved state turns from saved to unsaved exactly once, so savedStateChanged fires exactly
    // once.
    QCOMPARE(savedState.size(), 1);
    QCOMPARE(names(document), after);
}

// Each row aims at something that is not there or leaves everything as it was: archive 2 lies past
// A and B, B has no measurement 0, A's measurements end at index 1, index 0 cannot move up, and
// "m2" already has that name.
void TestArchiveDocument::editsThatChangeNothing_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("measurement into no archive")
        << Edit([](ArchiveDocument &d) { QCOMPARE(d.appendMeasurement(2, measurement("n")), -1); });
    QTest::newRow("reading into no measurement")
        << Edit([](ArchiveDocument &d) { d.appendReading(1, 0, reading(1)); });
    QTest::newRow("delete past the end") << Edit([](ArchiveDocument &d) { QVERIFY(!d.removeEntry(0, 2)); });
    QTest::newRow("delete no archive") << Edit([](ArchiveDocument &d) { QVERIFY(!d.removeEntry(2, -1)); });
    QTest::newRow("move the first measurement up")
        << Edit([](ArchiveDocument &d) { QVERIFY(!d.moveEntryUp(0, 0)); });
    QTest::newRow("move the first archive up")
        << Edit([](ArchiveDocument &d) { QVERIFY(!d.moveEntryUp(0, -1)); });
    QTest::newRow("rename to the same name")
        << Edit([](ArchiveDocument &d) { QVERIFY(!d.renameEntry(0, 1, "m2")); });
    QTest::newRow("merge nothing") << Edit([](ArchiveDocument &d) { d.appendArchives({}); });
    QTest::newRow("edit no measurement") << Edit([](ArchiveDocument &d) {
        // The lambda must not run when the target is missing; QFAIL inside it would fail the test
        // if it did.
        d.editMeasurement(
            1, 0, Kind::Picture, [](Measurement_T &) { QFAIL("edited a measurement that is not there"); });
    });
}

void TestArchiveDocument::editsThatChangeNothing()
{
    QFETCH(Edit, edit);
    ArchiveDocument document;
    openSample(document);
    QSignalSpy changed(&document, &ArchiveDocument::changed);
    edit(document);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!document.isModified());
    QCOMPARE(names(document), QStringList({ "A[m1,m2]", "B[]" }));
}

// Marks are never written to a file: the table redraws, nothing is unsaved.
void TestArchiveDocument::marksAreNeverUnsaved()
{
    ArchiveDocument document;
    openSample(document);
    QSignalSpy changed(&document, &ArchiveDocument::changed);
    QSignalSpy savedState(&document, &ArchiveDocument::savedStateChanged);
    // Marks are still announced once so that views redraw, but they neither set the modified flag
    // nor fire savedStateChanged.
    document.editMeasurement(0, 0, Kind::Marks, [](Measurement_T &m) { m.readings[0].marked = true; });
    QCOMPARE(changed.size(), 1);
    QVERIFY(!document.isModified());
    QCOMPARE(savedState.size(), 0);
    QVERIFY(document.currentMeasurement()->readings.at(0).marked);
}

void TestArchiveDocument::saveClearsModified()
{
    ArchiveDocument document;
    openSample(document);
    QSignalSpy savedState(&document, &ArchiveDocument::savedStateChanged);
    document.appendReading(0, 0, reading(1));
    document.appendReading(0, 0, reading(2));
    QVERIFY(document.isModified());
    QCOMPARE(savedState.size(), 1); // only when the state turns

    // markSaved clears the modified flag, takes over the new path and announces the turn back to
    // saved, which makes two signals in all.
    document.markSaved("/data/b.dat");
    QVERIFY(!document.isModified());
    QCOMPARE(document.currentFile(), QString("/data/b.dat"));
    QCOMPARE(savedState.size(), 2);

    document.renameEntry(1, -1, "B2");
    QVERIFY(document.isModified());
    // forgetChanges also clears the modified flag but keeps the file path set by markSaved.
    document.forgetChanges();
    QVERIFY(!document.isModified());
    QCOMPARE(document.currentFile(), QString("/data/b.dat"));
}

// The current measurement is the one at the current position, also after the
// list has changed under it, and never one in a copy someone else holds.
void TestArchiveDocument::currentFollowsTheList()
{
    ArchiveDocument document;
    openSample(document);
    document.setCurrentPosition(0, 1);
    QCOMPARE(document.currentMeasurement()->name, QString("m2"));

    // The current position stays at (0, 1) while m2 moves to index 0, so the current measurement
    // becomes m1: the position is followed, not the item.
    document.moveEntryUp(0, 1);
    QCOMPARE(document.currentMeasurement()->name, QString("m1"));

    const QList<Archive_T> heldElsewhere = document.archives();
    // m1, now at index 1, goes from its one reading (400) to two in the document, while the copy
    // taken before still has one.
    document.appendReading(0, 1, reading(7));
    QCOMPARE(document.currentMeasurement(), &document.archives().at(0).measurements.at(1));
    QCOMPARE(document.currentMeasurement()->readings.size(), 2);
    QCOMPARE(heldElsewhere.at(0).measurements.at(1).readings.size(), 1);
    QVERIFY(document.isCurrent(0, 1));
    QVERIFY(!document.isCurrent(0, 0));

    // A position with measurement index -1 points at an archive, so there is no current
    // measurement and isCurrent(1, -1) is false, even though that position was just set.
    document.setCurrentPosition(1, -1);
    QCOMPARE(document.currentMeasurement(), nullptr);
    QVERIFY(!document.isCurrent(1, -1));
}

void TestArchiveDocument::removingLeavesNothingCurrent()
{
    ArchiveDocument document;
    openSample(document);
    // The current measurement was m1 in archive A, yet removing archive B still resets the current
    // archive and measurement to -1.
    QVERIFY(document.removeEntry(1, -1));
    QCOMPARE(document.currentMeasurement(), nullptr);
    QCOMPARE(document.currentArchiveIndex(), -1);
    QCOMPARE(document.currentMeasurementIndex(), -1);
}

// The recovery writer's copy shares no list with the document: a change
// afterwards moves no measurement that someone holds a pointer to.
void TestArchiveDocument::snapshotSharesNoList()
{
    ArchiveDocument document;
    openSample(document);
    // The pointer is taken before the snapshot and the edits; it must still be the current
    // measurement afterwards and see the reading appended later.
    const Measurement_T *held = document.currentMeasurement();
    const QList<Archive_T> snapshot = document.recoverySnapshot();
    document.appendReading(0, 0, reading(2));
    document.appendArchive(archive("C", {}));
    QCOMPARE(document.currentMeasurement(), held);
    QCOMPARE(held->readings.size(), 2);
    QCOMPARE(snapshot.size(), 2);
    // The snapshot keeps the state from before the edits: two archives and a single reading in A's
    // first measurement.
    QCOMPARE(snapshot.at(0).measurements.at(0).readings.size(), 1);
}

// The table's delete goes to the document: one change of the current
// measurement's readings, unsaved; the table shows what is left.
void TestArchiveDocument::tableEditReachesDocument()
{
    QWidget window;
    auto *table = new QTableWidget(&window);
    table->resize(600, 400);
    NavButton buttons[4];
    QLabel labels[3];
    // The four buttons and three labels are the widgets DataTable writes statistics and the
    // clicked reading into; here they sit on the stack outside the window.
    DataTable dataTable(table, { &buttons[0], &buttons[1], &buttons[2], &buttons[3] },
        { &labels[0], &labels[1], &labels[2] });
    ArchiveDocument document;
    document.open({ archive("A", { measurement("m", { 401, 402, 403 }) }) }, QString());
    dataTable.fillTable(document.displayedMeasurement());
    // Selects row 1 across all three columns, which is the reading 402.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 2), true);
    ScriptedPrompt prompt;
    // Answers the confirmation question with Yes so the delete goes ahead.
    prompt.buttons.enqueue(QMessageBox::Yes);
    QSignalSpy changed(&document, &ArchiveDocument::changed);

    // The table passes the delete to the document, which reports one Readings change at (0, 0) and
    // marks the archives unsaved.
    dataTable.handleTableMenu(&document, DataTable::DeleteRows);

    QCOMPARE(changed.size(), 1);
    const auto change = changed.at(0).at(0).value<ArchiveDocument::Change>();
    QCOMPARE(int(change.kind), int(Kind::Readings));
    QCOMPARE(change.archiveIndex, 0);
    QCOMPARE(change.measurementIndex, 0);
    QVERIFY(document.isModified());
    const QList<MeasureData_T> &left = document.currentMeasurement()->readings;
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).value, 401.0f);
    QCOMPARE(left.at(1).value, 403.0f);
    // The table has been refilled, so row 1 now shows the former third reading.
    QCOMPARE(table->item(1, 2)->text(), QString("403HL"));

    // Marking goes the same way, and leaves the saved state alone.
    document.markSaved("/data/m.dat");
    table->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 2), true);
    dataTable.handleTableMenu(&document, DataTable::MarkRows);
    QCOMPARE(changed.size(), 2);
    QVERIFY(document.currentMeasurement()->readings.at(0).marked);
    QVERIFY(!document.isModified());
}

QTEST_MAIN(TestArchiveDocument)
#include "tst_archivedocument.moc"
