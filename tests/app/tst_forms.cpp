// The four small forms: what they hand back through their result pointers,
// the read request they build, and how they end their host window.
#include "formexport.h"
#include "formnewtable.h"
#include "formreaddevdata.h"
#include "formrename.h"
#include "serialhandle.h"
#include "testpty.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

namespace {

// Looks a widget up by objectName; qFatal ends the whole run when the name is missing, so a
// renamed widget stops the tests at once rather than leaving a null pointer to dereference.
template <typename T> T *child(QWidget *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no widget named %s", name);
    return found;
}

void clickLater(QWidget *form, const char *buttonName)
{
    // The zero-delay timer clicks only once control returns to an event loop, which is exec()'s
    // loop when called inside runInDialog; the form as context drops the click if the form is gone
    // first. buttonName is kept as a raw pointer, so the caller's string must live until the
    // click.
    QTimer::singleShot(0, form, [form, buttonName] { child<QPushButton>(form, buttonName)->click(); });
}

// Runs `form` inside a dialog the way the window does and returns exec()'s result.
int runInDialog(QDialog *dialog, QWidget *form, const std::function<void()> &whileOpen)
{
    // A layout given the dialog as parent is installed on it, and addWidget reparents the form
    // into the dialog.
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(form);
    // whileOpen runs before exec(), so any timer it starts fires inside the dialog's own loop.
    whileOpen();
    return dialog->exec();
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void readRange_data();
    void readRange();
    void readRequestPayload_data();
    void readRequestPayload();
    void readConfirmSendsAndClosesHost();
    void readCancelSendsNothing();
    void newTable_data();
    void newTable();
    void rename_data();
    void rename();
    void renameFieldShowsWholeName();
    void exportChoice_data();
    void exportChoice();
};

void TestForms::readRange_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    // Each list is the spin box's minimum, maximum and value, in that order.
    QTest::addColumn<QList<int>>("startBox"); // minimum, maximum, value
    QTest::addColumn<QList<int>>("endBox");
    QTest::newRow("range") << 3 << 40 << QList<int> { 3, 40, 3 } << QList<int> { 3, 40, 40 };
    // A negative start or end leaves both boxes spanning 0..65535 at value 0, whatever the other
    // bound is.
    QTest::newRow("negative start") << -1 << 40 << QList<int> { 0, 65535, 0 } << QList<int> { 0, 65535, 0 };
    QTest::newRow("negative end") << 3 << -2 << QList<int> { 0, 65535, 0 } << QList<int> { 0, 65535, 0 };
}

void TestForms::readRange()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<int>, startBox);
    QFETCH(QList<int>, endBox);
    FormReadDevData form;
    QCOMPARE(form.objectName(), QStringLiteral("FormReadDevDATA"));
    form.setRange(start, end);
    // spinBox_2 holds the start of the range and spinBox holds the end.
    auto *first = child<QSpinBox>(&form, "spinBox_2");
    auto *last = child<QSpinBox>(&form, "spinBox");
    QCOMPARE(QList<int>({ first->minimum(), first->maximum(), first->value() }), startBox);
    QCOMPARE(QList<int>({ last->minimum(), last->maximum(), last->value() }), endBox);
}

void TestForms::readRequestPayload_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("records 10 to 20")
        << int(FormReadDevData::RecordMode) << 10 << 20 << QByteArray::fromHex("3102000a0014");
    QTest::newRow("pictures 1 to 300")
        << int(FormReadDevData::PictureMode) << 1 << 300 << QByteArray::fromHex("33020001012c");
    QTest::newRow("largest numbers") << int(FormReadDevData::RecordMode) << 65534 << 65535
                                     << QByteArray::fromHex("3102fffeffff");
}

void TestForms::readRequestPayload()
{
    QFETCH(int, mode);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QByteArray, payload);
    // The mode reaches readRequestPayload as a char.
    QCOMPARE(FormReadDevData::readRequestPayload(char(mode), start, end), payload);
}

// The host is a plain window, as the range request opens it; the request goes
// out framed through the connection.
void TestForms::readConfirmSendsAndClosesHost()
{
    Pty pty;
    SerialHandle serial(QStringLiteral("Port 1"));
    QVERIFY(serial.open(QString::fromStdString(pty.slavePath())));
    // QPointer lets the test see the host deleted by the form; a bare QWidget pointer would
    // dangle.
    QPointer<QWidget> host = new QWidget(nullptr, Qt::Dialog | Qt::WindowCloseButtonHint);
    auto *form = new FormReadDevData(host);
    form->setSerial(&serial);
    form->setMode(FormReadDevData::RecordMode);
    form->setRange(1, 30);
    child<QSpinBox>(form, "spinBox_2")->setValue(10);
    child<QSpinBox>(form, "spinBox")->setValue(20);
    host->show();

    child<QPushButton>(form, "pushButton")->click();
    // The 11 bytes contain the payload 3102000a0014, which the "records 10 to 20" row expects: the
    // request carries the spin boxes' 10 and 20, not the 1..30 range set before them.
    QCOMPARE(pty.read(11), QByteArray::fromHex("aabb083102000a001401be"));
    QVERIFY(!host->isVisible());
    // QTRY_VERIFY because the deletion comes only after the host is already hidden.
    QTRY_VERIFY(host.isNull());
}

void TestForms::readCancelSendsNothing()
{
    Pty pty;
    SerialHandle serial(QStringLiteral("Port 1"));
    QVERIFY(serial.open(QString::fromStdString(pty.slavePath())));
    QPointer<QWidget> host = new QWidget(nullptr, Qt::Dialog);
    auto *form = new FormReadDevData(host);
    form->setSerial(&serial);
    host->show();
    child<QPushButton>(form, "pushButton_2")->click();
    // Cancel must put no byte on the line.
    QCOMPARE(pty.read(1, 300), QByteArray());
    QVERIFY(!host->isVisible());
    QTRY_VERIFY(host.isNull());
}

void TestForms::newTable_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedFlag");
    QTest::addColumn<int>("dialogResult");
    QTest::newRow("confirmed") << true << "Line 3" << 0 << int(QDialog::Accepted);
    QTest::newRow("confirmed empty") << true << "" << 0 << int(QDialog::Accepted);
    // A rejected dialog leaves the name as it was and the flag at its starting -1.
    QTest::newRow("closed") << false << "新建档案" << -1 << int(QDialog::Rejected);
}

void TestForms::newTable()
{
    QFETCH(bool, confirm);
    QFETCH(QString, text);
    QString name = QStringLiteral("新建档案");
    // -1 before the form runs; the confirmed rows expect the form to set it to 0.
    int flag = -1;
    QPointer<QDialog> dialog = new QDialog;
    auto *form = new FormNewTable(dialog);
    form->setText(&name, &flag);
    QCOMPARE(child<QLineEdit>(form, "lineEdit")->text(), QStringLiteral("新建档案"));
    const int result = runInDialog(dialog, form, [&] {
        QTimer::singleShot(0, dialog, [&] {
            child<QLineEdit>(form, "lineEdit")
                ->setText(confirm ? text : QStringLiteral("typed, not confirmed"));
            if (confirm)
                child<QPushButton>(form, "pushButton")->click();
            else
                dialog->reject();
        });
    });
    QFETCH(int, dialogResult);
    QCOMPARE(result, dialogResult);
    QCOMPARE(name, text);
    QFETCH(int, expectedFlag);
    QCOMPARE(flag, expectedFlag);
    // The form disposes of its host once confirmed; a closed one is the caller's.
    if (confirm)
        QTRY_VERIFY(dialog.isNull());
    // After a confirm, the QPointer is already null and delete does nothing; after a reject, the
    // test still owns the dialog.
    delete dialog;
}

void TestForms::rename_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<int>("dialogResult");
    QTest::newRow("confirmed") << "pushButton"
                               << "Beam 2" << int(QDialog::Accepted);
    QTest::newRow("cancelled") << "pushButton_2"
                               << "Beam" << int(QDialog::Rejected);
}

void TestForms::rename()
{
    QFETCH(QString, button);
    QString name = QStringLiteral("Beam");
    QDialog dialog;
    auto *form = new FormRename(&name, &dialog);
    QCOMPARE(child<QLineEdit>(form, "lineEdit")->text(), QStringLiteral("Beam"));
    // Held in a QByteArray that outlives the dialog, so constData stays valid when the timer
    // fires.
    const QByteArray buttonName = button.toLatin1();
    const int result = runInDialog(&dialog, form, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            child<QLineEdit>(form, "lineEdit")->setText(QStringLiteral("Beam 2"));
            child<QPushButton>(form, buttonName.constData())->click();
        });
    });
    QFETCH(int, dialogResult);
    QCOMPARE(result, dialogResult);
    QFETCH(QString, expectedName);
    QCOMPARE(name, expectedName);
}

// The field was narrower than a measurement's name, which opened cut off.
void TestForms::renameFieldShowsWholeName()
{
    // A long name with CJK characters, which must fit in the field without being cut.
    QString name = QStringLiteral("实时测量 2024-06-07 08:09:10 主轴承座");
    QDialog dialog;
    auto *form = new FormRename(&name, &dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(form);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *field = child<QLineEdit>(form, "lineEdit");
    // The field must be wider than the text's advance in its own font; on failure the message
    // shows the field's width.
    QVERIFY2(field->width() > field->fontMetrics().horizontalAdvance(name),
        qPrintable(QString::number(field->width())));
}

void TestForms::exportChoice_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expectedResult");
    QTest::newRow("Excel") << 0 << "pushButton" << 0;
    QTest::newRow("PDF") << 1 << "pushButton" << 1;
    // Cancel keeps the -1 the test sets, even though PDF was chosen.
    QTest::newRow("cancelled") << 1 << "pushButton_2" << -1;
}

void TestForms::exportChoice()
{
    QFETCH(int, item);
    QFETCH(QString, button);
    // -1 start, so the cancelled row can tell that nothing was written.
    int result = -1;
    QPointer<QDialog> dialog = new QDialog;
    auto *form = new FormExport(dialog);
    form->setResult(&result);
    auto *choice = child<QComboBox>(form, "comboBox");
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->itemText(0), QStringLiteral("Excel"));
    QCOMPARE(choice->itemText(1), QStringLiteral("PDF"));
    // Kept alive for clickLater, which stores only the raw pointer.
    const QByteArray buttonName = button.toLatin1();
    runInDialog(dialog, form, [&] {
        choice->setCurrentIndex(item);
        clickLater(form, buttonName.constData());
    });
    QFETCH(int, expectedResult);
    QCOMPARE(result, expectedResult);
    // In every row, including cancel, the form deletes its host dialog.
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
