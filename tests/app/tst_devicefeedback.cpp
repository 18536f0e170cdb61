// What the window says about a picture transfer, in English as EN.qm has it: one
// picture is "the picture", not "the pictures".
#include "devicefeedback.h"

#include <QTranslator>
#include <QtTest>

// Checks DeviceFeedback::picturesProblem against the English wording that EN.qm supplies: the
// translator installed in initTestCase is what turns the text into the expected English rows.
class TestDeviceFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void picturesAreCountedInEnglish_data();
    void picturesAreCountedInEnglish();

private:
    // A member rather than a local, so the translator outlives initTestCase while it stays
    // installed; cleanupTestCase removes it before it is destroyed.
    QTranslator english;
};

void TestDeviceFeedback::initTestCase()
{
    // EN.qm is looked up in the folder that HTZ_BIN_DIR names; if the load fails, the whole test
    // case fails before any row runs.
    QVERIFY(english.load(QStringLiteral("EN.qm"), QStringLiteral(HTZ_BIN_DIR)));
    QCoreApplication::installTranslator(&english);
}

void TestDeviceFeedback::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&english);
}

void TestDeviceFeedback::picturesAreCountedInEnglish_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("missing");
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<QString>("problem");
    const int incomplete = int(TransferResult::Incomplete);
    // The enum values travel through the data table as int and are cast back in the test.
    const int interrupted = int(TransferResult::Interrupted);
    QTest::newRow("one missing") << incomplete << QList<int> { 13 } << QList<int>()
                                 << "2 of 3 pictures read; the picture numbered 13 did not arrive whole";
    QTest::newRow("two missing") << incomplete << QList<int> { 13, 14 } << QList<int>()
                                 << "2 of 3 pictures read; the pictures numbered 13-14 did not arrive whole";
    // Same missing list as the first row, but Interrupted: the text drops "of 3" and names the
    // stall between the count and the missing picture.
    QTest::newRow("one missing, cut off")
        << interrupted << QList<int> { 13 } << QList<int>()
        << "2 pictures read; the instrument stopped answering; the picture numbered 13 did not arrive whole";
    QTest::newRow("one refused")
        << int(TransferResult::Complete) << QList<int>() << QList<int> { 13 }
        << "2 pictures read; the picture numbered 13 cannot be shown or is too large and was refused";
}

void TestDeviceFeedback::picturesAreCountedInEnglish()
{
    QFETCH(int, result);
    QFETCH(QList<int>, missing);
    QFETCH(QList<int>, refused);
    QFETCH(QString, problem);
    TransferOutcome_T outcome;
    outcome.kind = TransferKind::Pictures;
    outcome.result = TransferResult(result);
    // Stalled only for Interrupted rows and None otherwise, matching the cause the expected text
    // names.
    outcome.cause
        = outcome.result == TransferResult::Interrupted ? InterruptCause::Stalled : InterruptCause::None;
    // With 2 received and 3 expected, the Incomplete rows read "2 of 3 pictures read".
    outcome.received = 2;
    outcome.expected = 3;
    outcome.missing = missing;
    outcome.refused = refused;
    QCOMPARE(DeviceFeedback::picturesProblem(TransferWording(3000), outcome), problem);
}

QTEST_MAIN(TestDeviceFeedback)
#include "tst_devicefeedback.moc"
