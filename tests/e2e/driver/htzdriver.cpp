/*
 * Runs inside the program as a Qt generic plugin and carries out the end-to-end test's commands,
 * which arrive one per line on standard input. Creating the driver queues start(), which watches
 * stdin, takes over desktop file opening and announces "ready". Each read appends to a buffer, and
 * complete lines join a command queue. runQueuedCommands() splits each line into words and run()
 * dispatches them through a table to a handler, which answers on stdout with a "driver: " line
 * holding "ok", "value ..." or "error ...". Handlers that wait for a window poll through
 * replyLater(), and clicks go through post(); the flags `waiting`, `unsettledActions` and
 * `actionLoopLevels` hold the queue back until each command has settled.
 */
#include "htzdriver.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Used when a waiting command carries no timeout argument.
constexpr int kDefaultTimeoutMs = 10000;
// How often replyLater() runs its check again while a command waits.
constexpr int kPollIntervalMs = 20;
// QDesktopServices requests for this scheme go to noteOpenedUrl() instead of a viewer; start()
// installs the handler and stop() removes it.
const char *const kFileScheme = "file";

// Widgets without an object name show up by class, e.g. an unnamed message box as "QMessageBox".
QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// The visible windows, for error messages that say where the driver looked.
QString visibleWindows()
{
    QStringList names;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            names << nameOf(window);
    }
    return names.isEmpty() ? QStringLiteral("no visible window")
                           : QStringLiteral("windows: ") + names.join(QStringLiteral(", "));
}

// Either `widget` is set and `error` is empty, or `widget` is null and `error` says why.
struct Lookup
{
    QWidget *widget = nullptr;
    QString error;
};

// The one widget called `name` in the program's windows (or in `root` only).
// Hidden namesakes (pages not shown, forms not open) do not count against a
// visible one.
Lookup findWidget(const QString &name, QWidget *root = nullptr)
{
    // Dialogs are top-level widgets but also QObject children of their parent window, so one
    // widget can be found from two roots; `all` keeps each widget once.
    QList<QWidget *> all;
    const QWidgetList roots = root ? QWidgetList { root } : QApplication::topLevelWidgets();
    for (QWidget *top : roots) {
        QList<QWidget *> named = top->findChildren<QWidget *>(name);
        // The root itself counts when it carries the name, as findChildren() only searches below
        // it.
        if (top->objectName() == name)
            named.prepend(top);
        for (QWidget *widget : qAsConst(named)) {
            if (!all.contains(widget))
                all << widget;
        }
    }
    QList<QWidget *> visible;
    for (QWidget *widget : qAsConst(all)) {
        if (widget->isVisible())
            visible << widget;
    }
    // A single visible widget wins over any number of hidden namesakes.
    if (visible.size() == 1)
        return { visible.first(), QString() };
    // A lone hidden widget is still returned, so "get" can read it and "click" can then report it
    // as hidden. Two hidden widgets called "save" give "2 widgets named 'save', 0 of them
    // visible".
    if (visible.isEmpty() && all.size() == 1)
        return { all.first(), QString() };
    const QString where = root ? QStringLiteral("window '%1'").arg(nameOf(root)) : visibleWindows();
    if (all.isEmpty())
        return { nullptr, QStringLiteral("no widget named '%1' (%2)").arg(name, where) };
    return { nullptr,
        QStringLiteral("%1 widgets named '%2', %3 of them visible (%4)")
            .arg(all.size())
            .arg(name)
            .arg(visible.size())
            .arg(where) };
}

// Null both when no single widget has the name and when the widget has another type; `*error` is
// set in both cases and left alone on success.
template <typename T> T *findAs(const QString &name, QString *error, QWidget *root = nullptr)
{
    const Lookup found = findWidget(name, root);
    if (!found.widget) {
        *error = found.error;
        return nullptr;
    }
    T *typed = qobject_cast<T *>(found.widget);
    if (!typed)
        *error = QStringLiteral("'%1' is a %2, not a %3")
                     .arg(name, QLatin1String(found.widget->metaObject()->className()),
                         QLatin1String(T::staticMetaObject.className()));
    return typed;
}

// Why a user could not click the widget now; empty when they could.
QString whyNotClickable(const QWidget *widget)
{
    // Checks run in this order, so a widget that is hidden and also disabled is reported as
    // hidden.
    const QString name = nameOf(widget);
    if (!widget->isVisible())
        return QStringLiteral("'%1' is hidden").arg(name);
    if (!widget->isEnabled())
        return QStringLiteral("'%1' is disabled").arg(name);
    const QWidget *modal = QApplication::activeModalWidget();
    // window() gives the widget's top-level window, so any widget outside the modal window counts
    // as blocked, even if it is visible and enabled.
    if (modal && widget->window() != modal)
        return QStringLiteral("'%1' is behind the modal window '%2'").arg(name, nameOf(modal));
    return QString();
}

// "1/2": top-level item 1, its child 2.
QTreeWidgetItem *treeItem(const QTreeWidget *tree, const QString &path, QString *error)
{
    // Each step is checked against the item count at its own level. "3" in a tree with two
    // top-level items gives "level 0 holds 2 item(s)". An empty path splits into one empty step
    // that is not a number, so it fails at level 0.
    QTreeWidgetItem *item = nullptr;
    const QStringList steps = path.split(QLatin1Char('/'));
    for (int depth = 0; depth < steps.size(); ++depth) {
        bool isNumber = false;
        const int index = steps.at(depth).toInt(&isNumber);
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        if (!isNumber || index < 0 || index >= count) {
            *error = QStringLiteral("no item %1 in '%2': level %3 holds %4 item(s)")
                         .arg(path, nameOf(tree))
                         .arg(depth)
                         .arg(count);
            return nullptr;
        }
        item = item ? item->child(index) : tree->topLevelItem(index);
    }
    return item;
}

// Text sent on one line: line breaks inside it travel as "\n".
QString oneLine(QString text)
{
    // Backslashes are doubled before line breaks are escaped, so the two cannot be confused on the
    // reading side: a text holding a backslash and then "n" travels as two backslashes and "n" and
    // comes back unchanged.
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

int timeoutArgument(const QStringList &words, int at)
{
    // A timeout that is not a number gives 0. replyLater() then checks once at once and once more
    // at the first poll.
    return words.size() > at ? words.at(at).toInt() : kDefaultTimeoutMs;
}

} // namespace

// The key is matched case-insensitively; for any other key no object is made.
QObject *HtzDriverPlugin::create(const QString &key, const QString &parameters)
{
    Q_UNUSED(parameters)
    // Qt deletes the generic plugins' objects when the application ends.
    return key.compare(QLatin1String("htzdriver"), Qt::CaseInsensitive) == 0 ? new HtzDriver : nullptr;
}

HtzDriver::HtzDriver(QObject *parent)
    : QObject(parent)
{
    // Created while the application object is still being built: the widgets
    // and the event loop come later.
    QMetaObject::invokeMethod(this, &HtzDriver::start, Qt::QueuedConnection);
}

// "ready" goes out only after stdin is watched and desktop opening is intercepted, so the test's
// first command already finds both in place.
void HtzDriver::start()
{
    input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input, &QSocketNotifier::activated, this, &HtzDriver::readInput);
    QDesktopServices::setUrlHandler(QLatin1String(kFileScheme), this, "noteOpenedUrl");
    interceptDesktopOpener();
    // stop() must run before the event dispatcher goes away, and aboutToQuit comes early enough
    // for that.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &HtzDriver::stop);
    reply(QStringLiteral("ready"));
}

// Qt deletes this object after the event dispatcher is gone; nothing may
// still be watching standard input then.
void HtzDriver::stop()
{
    QDesktopServices::unsetUrlHandler(QLatin1String(kFileScheme));
    delete input;
    input = nullptr;
}

// The program may start xdg-open itself (to learn whether a viewer took the
// file): an "xdg-open" early in PATH notes its argument and succeeds, as
// the URL handler does for QDesktopServices.
void HtzDriver::interceptDesktopOpener()
{
    // If the folder or the script cannot be made, PATH stays as it was and
    // filesGivenToDesktopOpener() finds no log.
    desktopOpener = std::make_unique<QTemporaryDir>();
    if (!desktopOpener->isValid())
        return;
    QFile script(desktopOpener->filePath(QStringLiteral("xdg-open")));
    if (!script.open(QIODevice::WriteOnly))
        return;
    // The script appends its first argument as one line to opened.log beside itself. Its exit
    // status is that of the append, so the caller sees success without a viewer starting.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened.log\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Prepending makes this xdg-open the first one found by processes the program starts from now
    // on.
    qputenv("PATH", QFile::encodeName(desktopOpener->path()) + ':' + qgetenv("PATH"));
}

QStringList HtzDriver::filesGivenToDesktopOpener() const
{
    // Without the folder the file name is empty, the open fails and the list is empty.
    QFile log(desktopOpener ? desktopOpener->filePath(QStringLiteral("opened.log")) : QString());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the log's last line break.
    return QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void HtzDriver::noteOpenedUrl(const QUrl &url)
{
    // URLs that are not local files are kept whole, so "opened" still shows them.
    openedFiles << (url.isLocalFile() ? url.toLocalFile() : url.toString());
}

void HtzDriver::readInput()
{
    char buffer[4096];
    // A raw read() on the descriptor is used, matching the socket notifier that watches it.
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // An interrupted read or no data yet is not the end of input; the notifier fires again.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        // The test has gone: a program left behind would hold the port.
        input->setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    // A line split across reads stays in `received` until its line break arrives. Reading "get a
    // text\ncli" queues one command and keeps "cli".
    received.append(buffer, int(count));
    for (int end = received.indexOf('\n'); end >= 0; end = received.indexOf('\n')) {
        // trimmed() also removes a carriage return before the line break.
        commands << QString::fromUtf8(received.left(end)).trimmed();
        received.remove(0, end + 1);
    }
    runQueuedCommands();
}

// One command at a time: the next starts only when the one before has its
// answer and its click has been delivered.
void HtzDriver::runQueuedCommands()
{
    // The next command waits for three things: no replyLater() still polling, and either no posted
    // action still unsettled or a modal loop opened by the running action. Blank lines split into
    // no words and are skipped.
    while (!waiting && (unsettledActions == 0 || inActionLoop()) && !commands.isEmpty()) {
        // splitCommand() honours double quotes, so `click "a b"` gives the two words "click" and
        // "a b".
        const QStringList words = QProcess::splitCommand(commands.takeFirst());
        if (!words.isEmpty())
            run(words);
    }
}

void HtzDriver::run(const QStringList &words)
{
    struct Command
    {
        void (HtzDriver::*handler)(const QStringList &);
        // Counts exclude the command's own name.
        int fewest; // arguments after the command's name
        int most;
    };
    // Built once, on the first command; a name not listed here is answered with the sorted list of
    // known ones.
    static const QHash<QString, Command> commands {
        { QStringLiteral("click"), { &HtzDriver::click, 1, 1 } },
        { QStringLiteral("right-click"), { &HtzDriver::rightClick, 1, 2 } },
        { QStringLiteral("click-tree"), { &HtzDriver::clickTree, 2, 2 } },
        { QStringLiteral("wait"), { &HtzDriver::waitFor, 3, 4 } },
        { QStringLiteral("get"), { &HtzDriver::get, 2, 2 } },
        { QStringLiteral("item"), { &HtzDriver::item, 2, 2 } },
        { QStringLiteral("column"), { &HtzDriver::column, 2, 2 } },
        { QStringLiteral("file"), { &HtzDriver::chooseFile, 1, 2 } },
        { QStringLiteral("answer"), { &HtzDriver::answer, 1, 2 } },
        { QStringLiteral("menu"), { &HtzDriver::menu, 1, 2 } },
        { QStringLiteral("dialog-click"), { &HtzDriver::dialogClick, 1, 2 } },
        { QStringLiteral("dialog-choose"), { &HtzDriver::dialogChoose, 2, 3 } },
        { QStringLiteral("opened"), { &HtzDriver::opened, 0, 0 } },
        { QStringLiteral("quit"), { &HtzDriver::quit, 0, 0 } },
    };
    const QString &name = words.first();
    const auto command = commands.constFind(name);
    if (command == commands.constEnd()) {
        QStringList known = commands.keys();
        known.sort();
        return reply(
            QStringLiteral("error unknown command '%1' (known: %2)").arg(name, known.join(QLatin1Char(' '))));
    }
    // "wait w p" gives 2 arguments against wait's 3 to 4, so the answer is "error wait takes 3 to
    // 4 argument(s), got 2: wait w p".
    const int given = words.size() - 1;
    if (given < command->fewest || given > command->most)
        return reply(QStringLiteral("error %1 takes %2 to %3 argument(s), got %4: %5")
                         .arg(name)
                         .arg(command->fewest)
                         .arg(command->most)
                         .arg(given)
                         .arg(words.join(QLatin1Char(' '))));
    (this->*command->handler)(words);
}

void HtzDriver::reply(const QString &answer)
{
    // oneLine() keeps each answer on one line. The flush is needed because stdout to a pipe is
    // fully buffered, and the test would otherwise wait for an answer still held in the buffer.
    std::fprintf(stdout, "driver: %s\n", qUtf8Printable(oneLine(answer)));
    std::fflush(stdout);
}

// Answers as soon as `check` has an answer, or with the failure text after
// the timeout. The event loop runs meanwhile, so the program goes on working.
void HtzDriver::replyLater(int timeoutMs, const Check &check, const Failure &failure)
{
    // An answer ready at once is sent without setting `waiting`, so the queue goes on in the same
    // call.
    if (const std::optional<QString> answer = check())
        return reply(*answer);
    // Holds runQueuedCommands() back until the timer below has replied.
    waiting = true;
    auto *timer = new QTimer(this);
    QElapsedTimer clock;
    clock.start();
    connect(timer, &QTimer::timeout, this, [this, timer, clock, timeoutMs, check, failure] {
        const std::optional<QString> answer = check();
        // Any answer ends the wait, including an "error ..." text from the check, e.g. a missing
        // property. Only a missing answer keeps the timer polling.
        if (!answer && clock.elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        waiting = false;
        // On timeout, failure() is built only now, so it can report the last state the check saw.
        reply(answer ? *answer : QStringLiteral("error ") + failure());
        // Commands that queued up during the wait run now, because nothing else calls
        // runQueuedCommands() once input has been read.
        runQueuedCommands();
    });
    timer->start(kPollIntervalMs);
}

// Clicks and key presses run from the event loop, not from the command: the
// slot they reach may open a modal window, and the commands after them then
// run in that window's event loop. Otherwise the next command waits until
// the event loop has gone round once more, so that a window the action
// closed has returned to the code that opened it, as a user waits for the
// screen to settle.
void HtzDriver::post(const std::function<void()> &action)
{
    // The count rises when the action is posted, not when it runs, so the command after a click
    // already waits for it.
    ++unsettledActions;
    QMetaObject::invokeMethod(
        this,
        [this, action] {
            // Records the loop level the action starts in; inActionLoop() compares the current
            // level against it.
            actionLoopLevels.push_back(QThread::currentThread()->loopLevel());
            // Queued before the action runs: if the action opens a modal window, that window's own
            // event loop takes this call, and the commands meant for the window (such as "answer")
            // run there.
            QTimer::singleShot(0, this, &HtzDriver::runQueuedCommands);
            action();
            actionLoopLevels.pop_back();
            // The count drops one event-loop pass after the action returns, so a window it closed
            // has handed its result back to the code that opened it before the next command looks.
            QTimer::singleShot(0, this, [this] {
                --unsettledActions;
                runQueuedCommands();
            });
        },
        Qt::QueuedConnection);
}

// True inside an event loop that a running action has opened, while no
// other action waits to start or to settle.
bool HtzDriver::inActionLoop() const
{
    // Suppose the action started at level L and a message box's exec() runs a loop at L+1; one
    // unsettled action matching one recorded level gives true. If a second action is posted inside
    // that loop, the counts become 2 against 1 and the queue waits for it to settle.
    return !actionLoopLevels.empty() && unsettledActions == int(actionLoopLevels.size())
        && QThread::currentThread()->loopLevel() > actionLoopLevels.back();
}

void HtzDriver::postClick(QWidget *target, Qt::MouseButton button, QPoint at)
{
    // QPointer keeps a widget deleted between posting and running from being clicked; the warning
    // goes to stderr, where the test's log collects it.
    post([target = QPointer<QWidget>(target), button, at] {
        if (target)
            QTest::mouseClick(target, button, Qt::NoModifier, at);
        else
            qWarning("driver: the widget to click went away before the click");
    });
}

void HtzDriver::click(const QStringList &words)
{
    const Lookup found = findWidget(words.at(1));
    if (!found.widget)
        return reply(QStringLiteral("error click: ") + found.error);
    const QString why = whyNotClickable(found.widget);
    if (!why.isEmpty())
        return reply(QStringLiteral("error click: ") + why);
    // "ok" means the click was accepted for sending; what the click caused has to be checked by
    // later commands.
    reply(QStringLiteral("ok"));
    postClick(found.widget, Qt::LeftButton, found.widget->rect().center());
}

// A right button click where the window system would also send a context
// menu event (QTest's mouse events alone never open one).
void HtzDriver::rightClick(const QStringList &words)
{
    const Lookup found = findWidget(words.at(1));
    if (!found.widget)
        return reply(QStringLiteral("error right-click: ") + found.error);
    const QString why = whyNotClickable(found.widget);
    if (!why.isEmpty())
        return reply(QStringLiteral("error right-click: ") + why);
    // Scroll areas take mouse and context-menu events on their viewport, not on the frame around
    // it.
    auto *area = qobject_cast<QAbstractScrollArea *>(found.widget);
    QWidget *target = area ? area->viewport() : found.widget;
    QPoint at = target->rect().center();
    // The item path is accepted only for trees; other widgets are clicked in their centre.
    if (words.size() > 2) {
        auto *tree = qobject_cast<QTreeWidget *>(found.widget);
        if (!tree)
            return reply(QStringLiteral("error right-click: '%1' is no tree, it has no item %2")
                             .arg(words.at(1), words.at(2)));
        QString error;
        QTreeWidgetItem *item = treeItem(tree, words.at(2), &error);
        if (!item)
            return reply(QStringLiteral("error right-click: ") + error);
        tree->scrollToItem(item);
        // visualItemRect() is in viewport coordinates, the same ones `target` uses here.
        at = tree->visualItemRect(item).center();
    }
    reply(QStringLiteral("ok"));
    post([target = QPointer<QWidget>(target), at] {
        if (!target)
            return;
        QTest::mousePress(target, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::RightButton, Qt::NoModifier, at);
        // Sent after the release; the position is local to the target and its global form is
        // mapped for handlers that open the menu there.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    });
}

// Expands the way to the item, scrolls it into view and clicks it; answers
// with the item's text.
void HtzDriver::clickTree(const QStringList &words)
{
    QString error;
    auto *tree = findAs<QTreeWidget>(words.at(1), &error);
    QTreeWidgetItem *item = tree ? treeItem(tree, words.at(2), &error) : nullptr;
    if (!item)
        return reply(QStringLiteral("error click-tree: ") + error);
    const QString why = whyNotClickable(tree);
    if (!why.isEmpty())
        return reply(QStringLiteral("error click-tree: ") + why);
    // An item under a collapsed parent has no rectangle to click, so every ancestor is expanded
    // first.
    for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
        parent->setExpanded(true);
    tree->scrollToItem(item);
    // The text is read before the click runs, so it is the item's text as it was when the command
    // arrived.
    reply(QStringLiteral("value ") + item->text(0));
    postClick(tree->viewport(), Qt::LeftButton, tree->visualItemRect(item).center());
}

void HtzDriver::waitFor(const QStringList &words)
{
    const QString name = words.at(1);
    const QByteArray property = words.at(2).toUtf8();
    const QString expected = words.at(3);
    const int timeoutMs = timeoutArgument(words, 4);
    // Shared by the check and the failure text, so a timeout reports the last thing seen, e.g.
    // "status.text is 'busy'".
    auto last = std::make_shared<QString>();
    replyLater(
        timeoutMs,
        [name, property, expected, last]() -> std::optional<QString> {
            const Lookup found = findWidget(name);
            if (!found.widget) {
                *last = found.error;
                return std::nullopt;
            }
            const QVariant value = found.widget->property(property.constData());
            // A property the widget lacks ends the wait at once instead of after the full timeout.
            if (!value.isValid())
                return QStringLiteral("error wait: '%1' has no property '%2'")
                    .arg(name, QString::fromUtf8(property));
            // Compared as QVariant::toString() renders it, e.g. a bool true as "true" and an int 5
            // as "5".
            if (value.toString() == expected)
                return QStringLiteral("ok");
            *last = QStringLiteral("%1.%2 is '%3'").arg(name, QString::fromUtf8(property), value.toString());
            return std::nullopt;
        },
        [timeoutMs, expected, last] {
            return QStringLiteral("wait: expected '%1', but after %2 ms %3")
                .arg(expected)
                .arg(timeoutMs)
                .arg(*last);
        });
}

void HtzDriver::get(const QStringList &words)
{
    const Lookup found = findWidget(words.at(1));
    if (!found.widget)
        return reply(QStringLiteral("error get: ") + found.error);
    // Reads a declared or dynamic property; an invalid QVariant means the widget has neither.
    const QVariant value = found.widget->property(words.at(2).toUtf8().constData());
    if (!value.isValid())
        return reply(QStringLiteral("error get: '%1' has no property '%2'").arg(words.at(1), words.at(2)));
    reply(QStringLiteral("value ") + value.toString());
}

// The item's text and its number of children, a tab between them.
void HtzDriver::item(const QStringList &words)
{
    QString error;
    auto *tree = findAs<QTreeWidget>(words.at(1), &error);
    const QTreeWidgetItem *found = tree ? treeItem(tree, words.at(2), &error) : nullptr;
    if (!found)
        return reply(QStringLiteral("error item: ") + error);
    // E.g. "value Sensors\t3" for an item with three children.
    reply(QStringLiteral("value %1\t%2").arg(found->text(0)).arg(found->childCount()));
}

// A table column's texts from the first row down to the first empty cell,
// tabs between them.
void HtzDriver::column(const QStringList &words)
{
    QString error;
    auto *table = findAs<QTableWidget>(words.at(1), &error);
    if (!table)
        return reply(QStringLiteral("error column: ") + error);
    bool isNumber = false;
    const int index = words.at(2).toInt(&isNumber);
    if (!isNumber || index < 0 || index >= table->columnCount())
        return reply(QStringLiteral("error column: '%1' has columns 0 to %2, not %3")
                         .arg(words.at(1))
                         .arg(table->columnCount() - 1)
                         .arg(words.at(2)));
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *cell = table->item(row, index);
        // Stops at the first missing or empty cell: rows "a", "b", "", "d" give "value a\tb".
        if (!cell || cell->text().isEmpty())
            break;
        texts << cell->text();
    }
    reply(QStringLiteral("value ") + texts.join(QLatin1Char('\t')));
}

// Types the path into the open or save dialog's file name field and clicks
// its Open or Save button; answers with the dialog's caption.
// (QFileDialog::selectFile() leaves a focused name field as it is.)
void HtzDriver::chooseFile(const QStringList &words)
{
    const QString path = words.at(1);
    const int timeoutMs = timeoutArgument(words, 2);
    replyLater(
        timeoutMs,
        [this, path]() -> std::optional<QString> {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Another modal window, or none yet, keeps the command polling until a file dialog is
            // in front.
            if (!dialog)
                return std::nullopt;
            // These object names belong to Qt's own file dialog; a native dialog has neither, and
            // the check below answers with an error instead of waiting.
            auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QAbstractButton *accept = nullptr;
            for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
                // If several buttons have the accept role, the last one found is clicked.
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    accept = button;
            }
            if (!nameField || !accept)
                return QStringLiteral("error file: the file dialog has no name field or no accept button "
                                      "(a native dialog?)");
            // The path is set directly, not typed; the click comes later from the event loop, and
            // the dialog's title is read before that.
            nameField->setText(path);
            postClick(accept, Qt::LeftButton, accept->rect().center());
            return QStringLiteral("value ") + dialog->windowTitle();
        },
        [timeoutMs] {
            const QWidget *modal = QApplication::activeModalWidget();
            return QStringLiteral("file: no file dialog after %1 ms (modal window: %2)")
                .arg(timeoutMs)
                .arg(modal ? nameOf(modal) : QStringLiteral("none"));
        });
}

// Clicks the message box's standard button (Yes, No, Ok, ...) and answers
// with the box's text.
void HtzDriver::answer(const QStringList &words)
{
    const QString buttonName = words.at(1);
    const int timeoutMs = timeoutArgument(words, 2);
    replyLater(
        timeoutMs,
        [this, buttonName]() -> std::optional<QString> {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return std::nullopt;
            const QMetaObject &meta = QMessageBox::staticMetaObject;
            // Button names are the key names of QMessageBox's StandardButtons enum, such as "Yes"
            // or "Ok"; an unknown name leaves `known` false.
            const QMetaEnum buttons = meta.enumerator(meta.indexOfEnumerator("StandardButtons"));
            bool known = false;
            const int wanted = buttons.keyToValue(buttonName.toLatin1().constData(), &known);
            QAbstractButton *button = known ? box->button(QMessageBox::StandardButton(wanted)) : nullptr;
            if (!button) {
                QStringList offered;
                // The error lists the names of the buttons the box has, so the test can see what
                // it could have clicked.
                for (QAbstractButton *each : box->buttons())
                    offered << QLatin1String(buttons.valueToKey(box->standardButton(each)));
                return QStringLiteral("error answer: the box \"%1\" has no button %2 (it has %3)")
                    .arg(box->text(), buttonName, offered.join(QLatin1Char(' ')));
            }
            postClick(button, Qt::LeftButton, button->rect().center());
            return QStringLiteral("value ") + box->text();
        },
        [timeoutMs] {
            const QWidget *modal = QApplication::activeModalWidget();
            return QStringLiteral("answer: no message box after %1 ms (modal window: %2)")
                .arg(timeoutMs)
                .arg(modal ? nameOf(modal) : QStringLiteral("none"));
        });
}

// Clicks the entry of an open menu.
void HtzDriver::menu(const QStringList &words)
{
    const QString text = words.at(1);
    const int timeoutMs = timeoutArgument(words, 2);
    replyLater(
        timeoutMs,
        [this, text]() -> std::optional<QString> {
            // Open menus are top-level popup widgets. The first visible menu holding an entry with
            // exactly this text is used.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *menu = qobject_cast<QMenu *>(window);
                if (!menu || !menu->isVisible())
                    continue;
                for (QAction *action : menu->actions()) {
                    if (action->text() != text)
                        continue;
                    // A disabled entry ends the wait with an error instead of polling until the
                    // timeout.
                    if (!action->isEnabled())
                        return QStringLiteral("error menu: the entry '%1' is disabled").arg(text);
                    postClick(menu, Qt::LeftButton, menu->actionGeometry(action).center());
                    return QStringLiteral("ok");
                }
            }
            return std::nullopt;
        },
        [text, timeoutMs] {
            QStringList open;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *menu = qobject_cast<QMenu *>(window);
                if (!menu || !menu->isVisible())
                    continue;
                QStringList entries;
                for (const QAction *action : menu->actions()) {
                    // Separators have no text worth listing in the failure message.
                    if (!action->isSeparator())
                        entries << action->text();
                }
                open << QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
            }
            return QStringLiteral("menu: no open menu with the entry '%1' after %2 ms (open menus: %3)")
                .arg(text)
                .arg(timeoutMs)
                .arg(open.isEmpty() ? QStringLiteral("none") : open.join(QLatin1Char(' ')));
        });
}

// Clicks a widget of the modal window in front, once it is up and clickable.
void HtzDriver::dialogClick(const QStringList &words)
{
    const QString name = words.at(1);
    const int timeoutMs = timeoutArgument(words, 2);
    // Kept as the reason if no modal window appears before the timeout.
    auto last = std::make_shared<QString>(QStringLiteral("no modal window"));
    replyLater(
        timeoutMs,
        [this, name, last]() -> std::optional<QString> {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return std::nullopt;
            // Only the modal window is searched. A widget found there but hidden or disabled keeps
            // the command polling until a user could click it.
            const Lookup found = findWidget(name, modal);
            *last = found.widget ? whyNotClickable(found.widget) : found.error;
            if (!last->isEmpty())
                return std::nullopt;
            postClick(found.widget, Qt::LeftButton, found.widget->rect().center());
            return QStringLiteral("ok");
        },
        [timeoutMs, last] {
            return QStringLiteral("dialog-click: after %1 ms %2").arg(timeoutMs).arg(*last);
        });
}

// Picks an entry of a combo box in the modal window in front with the arrow
// keys, as a user does without opening its list.
void HtzDriver::dialogChoose(const QStringList &words)
{
    const QString name = words.at(1);
    const QString text = words.at(2);
    const int timeoutMs = timeoutArgument(words, 3);
    auto last = std::make_shared<QString>(QStringLiteral("no modal window"));
    replyLater(
        timeoutMs,
        [name, text, last]() -> std::optional<QString> {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return std::nullopt;
            QString error;
            // The search is limited to the modal window, and the widget must be a combo box that a
            // user could reach now.
            auto *combo = findAs<QComboBox>(name, &error, modal);
            *last = combo ? whyNotClickable(combo) : error;
            if (!last->isEmpty())
                return std::nullopt;
            const int wanted = combo->findText(text);
            if (wanted < 0) {
                QStringList entries;
                for (int i = 0; i < combo->count(); ++i)
                    entries << combo->itemText(i);
                return QStringLiteral("error dialog-choose: '%1' offers no '%2' (it offers %3)")
                    .arg(name, text, entries.join(QStringLiteral(", ")));
            }
            // Each arrow key moves the current index by one without opening the list: from index 1
            // to index 4 takes three Down presses. The direction is checked again before each
            // press.
            for (int steps = qAbs(wanted - combo->currentIndex()); steps > 0; --steps)
                QTest::keyClick(combo, wanted > combo->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            // If the key presses end somewhere else, the answer names the text shown instead of
            // claiming success.
            if (combo->currentText() != text)
                return QStringLiteral("error dialog-choose: '%1' shows '%2' after the arrow keys, not '%3'")
                    .arg(name, combo->currentText(), text);
            return QStringLiteral("ok");
        },
        [timeoutMs, last] {
            return QStringLiteral("dialog-choose: after %1 ms %2").arg(timeoutMs).arg(*last);
        });
}

// The files the program asked the desktop to open, tabs between them.
void HtzDriver::opened(const QStringList &)
{
    // Files from the URL handler come first, then those the xdg-open script logged.
    reply(QStringLiteral("value ") + (openedFiles + filesGivenToDesktopOpener()).join(QLatin1Char('\t')));
}

void HtzDriver::quit(const QStringList &)
{
    // The answer goes out before the program ends. The quit itself is posted, so it runs from the
    // event loop and aboutToQuit then calls stop().
    reply(QStringLiteral("ok"));
    post([] { QCoreApplication::quit(); });
}
