#pragma once

// A Qt generic plugin that lets a test drive an unmodified program the way a
// user does. Loaded with QT_PLUGIN_PATH=<folder holding generic/> and
// QT_QPA_GENERIC_PLUGINS=htzdriver, it reads one command a line on standard
// input and answers each with one line on standard output:
//   "driver: ok", "driver: value <text>" or "driver: error <why>".
// It works only through widgets found by object name, mouse and keyboard
// events and the standard dialogs; it knows none of the program's classes.

#include <QGenericPlugin>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
class QTreeWidgetItem;
class QWidget;

class HtzDriverPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QGenericPluginFactoryInterface" FILE "htzdriver.json")

public:
    QObject *create(const QString &key, const QString &parameters) override;
};

class HtzDriver : public QObject
{
    Q_OBJECT

public:
    explicit HtzDriver(QObject *parent = nullptr);

public slots:
    // Registered for "file" URLs: what the program asks the desktop to open
    // (a report for the viewer) is noted here instead of starting a viewer.
    // A program that runs xdg-open itself finds the driver's own first.
    void noteOpenedUrl(const QUrl &url);

private:
    // Answers one of these when it is ready; nullopt means "not yet".
    using Check = std::function<std::optional<QString>()>;
    using Failure = std::function<QString()>;

    void start();
    void stop();
    void interceptDesktopOpener();
    QStringList filesGivenToDesktopOpener() const;
    void readInput();
    void runQueuedCommands();
    void run(const QStringList &words);
    void reply(const QString &answer);
    void replyLater(int timeoutMs, const Check &check, const Failure &failure);
    void post(const std::function<void()> &action);
    void postClick(QWidget *target, Qt::MouseButton button, QPoint at);
    bool inActionLoop() const;

    void click(const QStringList &words);
    void rightClick(const QStringList &words);
    void clickTree(const QStringList &words);
    void waitFor(const QStringList &words);
    void get(const QStringList &words);
    void item(const QStringList &words);
    void column(const QStringList &words);
    void chooseFile(const QStringList &words);
    void answer(const QStringList &words);
    void menu(const QStringList &words);
    void dialogClick(const QStringList &words);
    void dialogChoose(const QStringList &words);
    void opened(const QStringList &words);
    void quit(const QStringList &words);

    QSocketNotifier *input = nullptr;
    QByteArray received;
    QStringList commands;
    bool waiting = false; // a command waits for something to appear
    int unsettledActions = 0; // posted, running, or ended less than one loop pass ago
    std::vector<int> actionLoopLevels; // event loop level at the start of each running action
    QStringList openedFiles;
    // Holds an "xdg-open" found before the desktop's, which notes what it is
    // asked to open in opened.log there.
    std::unique_ptr<QTemporaryDir> desktopOpener;
};
