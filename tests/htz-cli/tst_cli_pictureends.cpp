// How htz-cli's picture transfer ends when the line loses parts of it, against htz-sim on its
// pseudo-terminal: what the user reads and which files are left.
//
// The simulator holds pictures 1, 2 and 3 (no records), each a 16 x 16 BMP with 256 colours:
// 14 + 40 header bytes, a 1024-byte colour table and 256 pixel bytes, 1334 bytes, sent in one
// data frame. Frames are counted from 1, the settings answer of the connect first; a picture
// is three frames (searching, follows, data), the transfer ends with an end header.
#include "clirun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kBmpSize = 1334;

const QStringList kPictures { "--records", "0", "--pictures", "3", "--picture-size", "16x16", "--chunk",
    "65000" };

// The numbers of the picture files in the folder ("编号 N  ...bmp"), in order, each checked
// to be a whole BMP of the known size.
QList<int> savedNumbers(const QString &dirPath)
{
    QList<int> numbers;
    const QDir dir(dirPath);
    for (const QFileInfo &file : dir.entryInfoList({ "*.bmp" }, QDir::Files, QDir::Name)) {
        QFile bmp(file.filePath());
        if (file.size() != kBmpSize || !bmp.open(QIODevice::ReadOnly) || !bmp.read(2).startsWith("BM"))
            return { -1 };
        numbers.append(file.fileName().section(QLatin1Char(' '), 1, 1).toInt());
    }
    return numbers;
}

} // namespace

class TestCliPictureEnds : public QObject
{
    Q_OBJECT

private slots:
    void pictureWholeInALaterRoundIsReceived();
    void interruptedTransferSaysWhereItStopped_data();
    void interruptedTransferSaysWhereItStopped();
};

// Picture 2's data frame (7) comes damaged in the first round; in the second, when every
// picture is asked for again, its follows header (frames 12 to 14 are picture 1, 16 is
// picture 2's header) is damaged; the third round brings it whole. It counts as received.
void TestCliPictureEnds::pictureWholeInALaterRoundIsReceived()
{
    Simulator simulator(kPictures + QStringList { "--corrupt-frame", "7,16" });
    QVERIFY(!simulator.port().isEmpty());
    QTemporaryDir dir;
    const ProgramRun run
        = htzCli({ "pictures", "--port", simulator.port(), "--dir", dir.path(), "--timeout", "3" }, 120000);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(savedNumbers(dir.path()), (QList<int> { 1, 2, 3 }));
    QCOMPARE(run.out.count('\n'), 3);
}

// The words are the window's, in the language HTZ-710 would show: the system's.
void TestCliPictureEnds::interruptedTransferSaysWhereItStopped_data()
{
    QTest::addColumn<QByteArray>("locale"); // LC_ALL
    QTest::addColumn<QString>("told");
    QTest::newRow("English")
        << QByteArray("C.UTF-8")
        << "2 pictures read; the instrument was disconnected; stopped after picture 2, the "
           "instrument may hold more";
    QTest::newRow("Chinese") << QByteArray(
        "zh_CN.UTF-8") << "已读取 2 张图片，仪器已断开连接，在编号 2 的图片之后中断，仪器上可能还有更多图片";
}

// The line hangs up after frame 7, picture 2's data: pictures 1 and 2 are saved, and the user
// is told where the transfer stopped and that the instrument may hold more than that.
void TestCliPictureEnds::interruptedTransferSaysWhereItStopped()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, told);
    Simulator simulator(kPictures + QStringList { "--hangup-after", "7" });
    QVERIFY(!simulator.port().isEmpty());
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    const ProgramRun run
        = htzCli({ "pictures", "--port", simulator.port(), "--dir", dir.path(), "--timeout", "3" }, 120000);
    if (saved.isEmpty())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", saved);
    QVERIFY2(failedWithOneLine(run), run.err.constData());
    QCOMPARE(QString::fromUtf8(run.err.trimmed()), QStringLiteral("htz-cli: ") + told);
    QCOMPARE(savedNumbers(dir.path()), (QList<int> { 1, 2 }));
}

QTEST_MAIN(TestCliPictureEnds)
#include "tst_cli_pictureends.moc"
