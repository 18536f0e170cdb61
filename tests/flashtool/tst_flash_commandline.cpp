// flashtool's options: what starts the window, what is refused, and that help
// and refusals reach a terminal that has no display at all.
#include "commandline.h"

#include <QProcess>
#include <QtTest>

using flashtool::CommandLine;
// Registering the enum as a metatype lets it serve as a QTest data column and be fetched with
// QFETCH.
Q_DECLARE_METATYPE(CommandLine::Outcome)

class TestFlashCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Outcome>("outcome");
        QTest::addColumn<QString>("port");
        // Each row gives only the options. parse() later receives them behind a program name, so
        // no row has to repeat it.
        QTest::newRow("none") << QStringList {} << CommandLine::Outcome::Run << QString();
        QTest::newRow("--port, as the main program passes it")
            << QStringList { "--port", "/dev/pts/3" } << CommandLine::Outcome::Run << "/dev/pts/3";
        QTest::newRow("--port=") << QStringList { "--port=/dev/ttyACM0" } << CommandLine::Outcome::Run
                                 << "/dev/ttyACM0";
        // Qt's platform, style and layout options must be accepted whether they are written as two
        // words or with '='. They must also leave the --port value intact.
        QTest::newRow("Qt's own options pass")
            << QStringList { "-platform", "offscreen", "-style=fusion", "-reverse", "--port", "/dev/pts/3" }
            << CommandLine::Outcome::Run << "/dev/pts/3";
        QTest::newRow("--help") << QStringList { "--help" } << CommandLine::Outcome::ShowHelp << QString();
        // Help takes precedence: "x.bin" alone gives Invalid, yet beside -h the result is still
        // ShowHelp.
        QTest::newRow("-h beside a mistake")
            << QStringList { "-h", "x.bin" } << CommandLine::Outcome::ShowHelp << QString();
        QTest::newRow("--port without a value")
            << QStringList { "--port" } << CommandLine::Outcome::Invalid << QString();
        // An empty path is refused just like a missing one. It does not become a Run with no
        // forced port.
        QTest::newRow("--port empty")
            << QStringList { "--port", "" } << CommandLine::Outcome::Invalid << QString();
        QTest::newRow("unknown option")
            << QStringList { "--baud", "9600" } << CommandLine::Outcome::Invalid << QString();
        QTest::newRow("an image file is not taken from the command line")
            << QStringList { "fw.bin" } << CommandLine::Outcome::Invalid << QString();
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Outcome, outcome);
        QFETCH(QString, port);
        CommandLine commandLine;
        // The list is prefixed with "flashtool" because parse() takes the whole argument list,
        // program name first, like argv.
        QCOMPARE(commandLine.parse(QStringList { "flashtool" } + arguments), outcome);
        // The port column matters only for Run rows; for the other outcomes it holds an empty
        // string and is not compared.
        if (outcome == CommandLine::Outcome::Run)
            QCOMPARE(commandLine.forcedPort(), port);
        // Error text must exist exactly for Invalid, so ShowHelp, like Run, leaves it empty.
        QCOMPARE(commandLine.errorText().isEmpty(), outcome != CommandLine::Outcome::Invalid);
    }

    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        // An empty expected string always passes, since QString::contains of an empty string is
        // true. So help is checked only on stdout and refusals only on stderr.
        QTest::newRow("--help") << QStringList { "--help" } << 0 << "--port <PATH>" << QString();
        QTest::newRow("missing value")
            << QStringList { "--port" } << 1 << QString() << "flashtool: Missing value after '--port'.";
        QTest::newRow("unknown option")
            << QStringList { "--bogus" } << 1 << QString() << "flashtool: Unknown option 'bogus'.";
    }

    void answersWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Dropping these variables means the child has no display to reach and no platform forced
        // through the environment. It must still print and exit rather than fail to start its GUI.
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
            environment.remove(name);
        QProcess flashtool;
        flashtool.setProcessEnvironment(environment);
        flashtool.start(HTZ_BIN_DIR "/flashtool", arguments);
        // The ten-second limit makes a child that hangs fail the test instead of blocking it.
        QVERIFY(flashtool.waitForFinished(10000));
        const QString out = QString::fromLocal8Bit(flashtool.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(flashtool.readAllStandardError());
        // A crash would give CrashExit, so this separates a crash from a deliberate exit code.
        QCOMPARE(flashtool.exitStatus(), QProcess::NormalExit);
        QVERIFY2(flashtool.exitCode() == exitCode, qPrintable(err));
        QVERIFY2(out.contains(stdoutHas), qPrintable(out));
        QVERIFY2(err.contains(stderrHas), qPrintable(err));
    }
};

// The test itself runs without a display; only the child program it starts is under test.
QTEST_GUILESS_MAIN(TestFlashCommandLine)
#include "tst_flash_commandline.moc"
