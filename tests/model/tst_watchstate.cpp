// The file in which htz-cli's watch mode keeps the last record it downloaded: written as a
// small JSON object, read back strictly (a file that says anything else is not taken).
#include "watchstate.h"

#include <QtTest>

// Tests the watch-state encoding in both directions. encodeWatchState writes an indented JSON
// object with its keys in sorted order and leaves out whatever a default state does not set.
// decodeWatchState returns a state only for an object whose values have the right types and
// ranges. readsBack runs each table row through decodeWatchState and checks the record number and
// whether the time is valid, but only when the bytes were accepted.
class TestWatchState : public QObject
{
    Q_OBJECT

private slots:
    void writesAReadableObject();
    void readsBack_data();
    void readsBack();
};

void TestWatchState::writesAReadableObject()
{
    WatchState_T state;
    state.lastNumber = 57;
    state.lastTime = QDateTime(QDate(2024, 5, 1), QTime(10, 30));
    state.lastReadings = 5;
    QCOMPARE(encodeWatchState(state),
        QByteArray("{\n"
                   "    \"last_record\": 57,\n"
                   "    \"last_record_readings\": 5,\n"
                   "    \"last_record_time\": \"2024-05-01T10:30:00\"\n"
                   "}\n"));
    // A default state has no record, so every key is left out and the object is empty.
    QCOMPARE(encodeWatchState(WatchState_T()), QByteArray("{\n}\n"));

    // Decoding the encoded bytes gives back the same number, time and count.
    const std::optional<WatchState_T> back = decodeWatchState(encodeWatchState(state));
    QVERIFY(back);
    QCOMPARE(back->lastNumber, 57);
    QCOMPARE(back->lastTime, state.lastTime);
    QCOMPARE(back->lastReadings, 5);
}

void TestWatchState::readsBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("number"); // -1: no record yet
    QTest::addColumn<bool>("timeKnown");

    QTest::newRow("all three") << QByteArray(
        R"({"last_record": 0, "last_record_time": "2024-05-01T10:30:00",)"
        R"( "last_record_readings": 32})")
                               << true << 0 << true;
    // An empty object is accepted as a state with no record, even though it lacks the readings
    // count that a state with a record requires.
    QTest::newRow("nothing downloaded yet") << QByteArray("{}") << true << -1 << false;
    QTest::newRow("keys of a later version are let be")
        << QByteArray(R"({"last_record": 65535, "last_record_readings": 1, "instrument": "A7"})") << true
        << 65535 << false;
    // A time that does not parse does not reject the state; the time just stays invalid.
    QTest::newRow("a time that does not parse")
        << QByteArray(R"({"last_record": 9, "last_record_time": "yesterday", "last_record_readings": 2})")
        << true << 9 << false;
    // The record number must be a whole number from 0 to 65535; 65536, negatives, fractions and
    // strings all reject the bytes.
    QTest::newRow("number past 16 bits")
        << QByteArray(R"({"last_record": 65536, "last_record_readings": 1})") << false << 0 << false;
    QTest::newRow("negative number") << QByteArray(R"({"last_record": -1, "last_record_readings": 1})")
                                     << false << 0 << false;
    QTest::newRow("fraction") << QByteArray(R"({"last_record": 5.5, "last_record_readings": 1})") << false
                              << 0 << false;
    QTest::newRow("number as text") << QByteArray(R"({"last_record": "57", "last_record_readings": 1})")
                                    << false << 0 << false;
    QTest::newRow("count of readings missing") << QByteArray(R"({"last_record": 57})") << false << 0 << false;
    QTest::newRow("an array") << QByteArray("[57]") << false << 0 << false;
    QTest::newRow("cut short") << QByteArray(R"({"last_record": 57, "last_rec)") << false << 0 << false;
    QTest::newRow("empty file") << QByteArray() << false << 0 << false;
}

void TestWatchState::readsBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    QFETCH(int, number);
    QFETCH(bool, timeKnown);
    const std::optional<WatchState_T> state = decodeWatchState(bytes);
    QCOMPARE(bool(state), taken);
    // Rejected bytes give no state, so the other columns are not checked.
    if (!taken)
        return;
    QCOMPARE(state->lastNumber, number);
    QCOMPARE(state->lastTime.isValid(), timeKnown);
}

QTEST_MAIN(TestWatchState)
#include "tst_watchstate.moc"
