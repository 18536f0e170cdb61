// The two style sheets as the programs read them from their own folder: copied there,
// plain ASCII (read as Latin-1), free of syntax errors, pointing only at embedded
// pictures that exist, and never reaching the self-painted NavButton.

#include <QtTest>
#include <QtWidgets>

namespace {

QStringList parseWarnings;

void collectParseWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains("Could not parse"))
        parseWarnings << message;
}

// Stands in for NavButton: a QPushButton subclass with its own meta-object (so its class
// name is its own, as NavButton's is) that paints itself.
class SelfPaintedButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::gray); }
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString installedSheet(const QString &name)
{
    return QString::fromLatin1(readFile(QStringLiteral(HTZ_BIN_DIR "/") + name));
}

// A window holding one of every kind of widget the sheets style, with the sheet applied
// the way the programs apply it (on the window), polished and shown.
struct StyledWindow
{
    QWidget window;
    SelfPaintedButton *navButton;
    QPushButton *plainButton;

    explicit StyledWindow(const QString &sheet)
    {
        auto *layout = new QVBoxLayout(&window);
        const QList<QWidget *> widgets { new QTreeWidget, new QTableWidget(3, 3), new QListWidget,
            new QTabWidget, new QLineEdit, new QPlainTextEdit, new QSpinBox, new QDoubleSpinBox,
            new QComboBox, new QProgressBar, new QLabel("HTZ-710"), new QMenu, new QStatusBar,
            new QScrollBar(Qt::Vertical) };
        for (QWidget *widget : widgets)
            layout->addWidget(widget);
        navButton = new SelfPaintedButton("nav");
        plainButton = new QPushButton("plain");
        layout->addWidget(navButton);
        layout->addWidget(plainButton);
        window.setStyleSheet(sheet);
        window.show();
        for (QWidget *child : window.findChildren<QWidget *>())
            child->ensurePolished();
    }
};

} // namespace

class TestStyleSheets : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void brokenSheetIsNoticed();
    void sheet_data();
    void sheet();
};

void TestStyleSheets::init()
{
    parseWarnings.clear();
    qInstallMessageHandler(collectParseWarnings);
}

void TestStyleSheets::cleanup()
{
    qInstallMessageHandler(nullptr);
}

void TestStyleSheets::brokenSheetIsNoticed()
{
    StyledWindow window("QTreeView { color: #333333; \n QMenu { border: 1px solid #dcdcdc; }");
    QVERIFY(!parseWarnings.isEmpty());
}

void TestStyleSheets::sheet_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("main window") << "main.qss";
    QTest::newRow("settings and small dialogs") << "widget.qss";
}

void TestStyleSheets::sheet()
{
    QFETCH(QString, name);
    const QByteArray bytes = readFile(QStringLiteral(HTZ_BIN_DIR "/") + name);
    QVERIFY2(!bytes.isEmpty(), "style sheet missing next to the programs");
    QCOMPARE(bytes, readFile(QStringLiteral(HTZ_QSS_SOURCE_DIR "/") + name));
    for (char c : bytes)
        QVERIFY2(uchar(c) < 0x80, "non-ASCII byte: the program decodes the sheet as Latin-1");

    const QString sheet = installedSheet(name);
    const QRegularExpression url(R"(url\(([^)]*)\))");
    for (auto it = url.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1).trimmed();
        QVERIFY2(path.startsWith(":/resource/RQ518C/"), qPrintable(path));
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    StyledWindow window(sheet);
    QVERIFY2(parseWarnings.isEmpty(), qPrintable(parseWarnings.join('\n')));

    // The sheet does reach plain buttons, but leaves the self-painted one alone: no size
    // limits and no font of its own.
    QVERIFY(window.plainButton->minimumWidth() > 0);
    QCOMPARE(window.navButton->minimumSize(), QSize(0, 0));
    QCOMPARE(window.navButton->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(window.navButton->font(), window.window.font());
}

QTEST_MAIN(TestStyleSheets)
#include "tst_stylesheets.moc"
