// The measurement view refresh (table, statistics, picture, labels) for
// 1,000, 10,000 and 100,000 readings, next to two references from the same run:
//  - baseline: creating and destroying the table's cells alone (three
//    QTableWidgetItems per reading, texts made beforehand), the part no
//    table of items can avoid;
//  - naive fill: the same table filled the obvious way (clear, a row height
//    and three cells per row, each cell's time through QDateTime::toString).
// Each figure is the best of several rounds, the sizes taking turns: the
// machine is shared.
// Targets: 10,000 readings within 100 ms; the cost of each further reading
// from 10,000 to 100,000 no more than 1.5 times that from 1,000 to 10,000
// (linear growth).
#include "datatable.h"
#include "measurement.h"
#include "navbutton.h"
#include "picturepanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const int sizes[] = { 1000, 10000, 100000 };
constexpr double targetMsAt10000 = 100;
constexpr double allowedGrowth = 1.5;

Measurement_T measurementOf(int count)
{
    Measurement_T m;
    m.unit = 1;
    m.picture = QPixmap(640, 480);
    m.picture.fill(Qt::darkCyan);
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
    m.readings.reserve(count);
    for (int i = 0; i < count; ++i) {
        MeasureData_T r;
        r.value = 400 + (i * 37) % 500 + 0.5f;
        r.unit = 1;
        r.time = start.addSecs(i);
        r.valid = i % 50 != 7;
        r.text = r.valid ? QString() : QStringLiteral("E-1");
        r.marked = i % 100 == 3;
        m.readings.append(r);
    }
    return m;
}

// The panel widgets in a shown window the size of the main window's view area.
struct View
{
    QWidget window;
    QTableWidget *table = new QTableWidget;
    NavButton *buttons[4] = { new NavButton, new NavButton, new NavButton, new NavButton };
    QLabel *picture = new QLabel;
    QLabel *hint = new QLabel(QStringLiteral("暂无图片显示，快去导入图片吧"));
    QLabel *value = new QLabel;
    QLabel *unit = new QLabel;
    QLabel *count = new QLabel;
    QListWidget *list = new QListWidget;
    QLabel *screen = new QLabel;
    std::unique_ptr<DataTable> dataTable;
    std::unique_ptr<PicturePanel> panel;

    View()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *widget : std::initializer_list<QWidget *> { buttons[0], buttons[1], buttons[2],
                 buttons[3], table, picture, hint, value, unit, count, list, screen })
            layout->addWidget(widget);
        picture->setMinimumSize(300, 200);
        table->setMinimumSize(700, 450);
        window.resize(900, 1200);
        window.show();
        dataTable = std::make_unique<DataTable>(table,
            DataTable::StatisticsButtons { buttons[0], buttons[1], buttons[2], buttons[3] },
            DataTable::ReadingLabels { value, unit, count });
        panel = std::make_unique<PicturePanel>(
            PicturePanel::Widgets { picture, hint, value, unit, count, list, screen }, dataTable.get(),
            &window);
        QApplication::processEvents();
    }
};

double elapsedMs(const std::function<void()> &setUp, const std::function<void()> &work)
{
    setUp();
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Three cells per reading with texts made beforehand, created and freed.
void createCellsOnly(const QStringList &texts)
{
    std::vector<QTableWidgetItem *> items;
    items.reserve(size_t(texts.size()));
    for (const QString &text : texts)
        items.push_back(new QTableWidgetItem(text));
    for (QTableWidgetItem *item : items)
        delete item;
}

QStringList cellTexts(const Measurement_T &m)
{
    QStringList texts;
    for (int row = 0; row < m.readings.size(); ++row) {
        const MeasureData_T &r = m.readings.at(row);
        texts << QString::number(row + 1) << r.time.toString("yyyy-MM-dd hh:mm:ss")
              << (r.valid ? QString::number(r.value, 'g', 6) : r.text) + QStringLiteral("HL");
    }
    return texts;
}

// The straightforward fill: clear, then a row height and three cells per row.
void naiveFill(QTableWidget *table, const Measurement_T &m)
{
    table->clear();
    table->setRowCount(m.readings.size() + 64);
    for (int row = 0; row < m.readings.size(); ++row) {
        const MeasureData_T &r = m.readings.at(row);
        table->setRowHeight(row, 24);
        table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        table->setItem(row, 1, new QTableWidgetItem(r.time.toString("yyyy-MM-dd hh:mm:ss")));
        table->setItem(row, 2,
            new QTableWidgetItem(
                (r.valid ? QString::number(r.value, 'g', 6) : r.text) + QStringLiteral("HL")));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    View view;
    Measurement_T empty;

    std::printf("measurement view refresh, best of the rounds, ms (µs per reading):\n");
    std::printf("  %8s  %17s  %17s  %17s  %9s  %9s\n", "readings", "baseline cells", "naive fill",
        "refresh+paint", "/baseline", "/naive");
    // The sizes take turns round by round, so that a slow spell of the
    // machine falls on all of them alike rather than on one size's rounds.
    constexpr int rounds = 7;
    struct Size
    {
        Measurement_T measurement;
        QStringList texts;
        double baseMs = 1e9;
        double naiveMs = 1e9;
        double refreshMs = 1e9;
    };
    std::vector<Size> runs;
    for (const int n : sizes) {
        Size size;
        size.measurement = measurementOf(n);
        size.texts = cellTexts(size.measurement);
        runs.push_back(std::move(size));
    }
    auto reset = [&] {
        view.panel->refreshMeasurementView(&empty);
        QApplication::processEvents();
    };
    for (int round = 0; round < rounds; ++round) {
        for (Size &size : runs) {
            size.baseMs = std::min(size.baseMs, elapsedMs([] {}, [&] { createCellsOnly(size.texts); }));
            size.naiveMs = std::min(size.naiveMs, elapsedMs(reset, [&] {
                naiveFill(view.table, size.measurement);
                QApplication::processEvents();
            }));
            // What the user waits for: the refresh and the repaint that follows it.
            size.refreshMs = std::min(size.refreshMs, elapsedMs(reset, [&] {
                view.panel->refreshMeasurementView(&size.measurement);
                QApplication::processEvents();
            }));
        }
    }
    for (int s = 0; s < 3; ++s) {
        const int n = sizes[s];
        const double base = runs[s].baseMs;
        const double naive = runs[s].naiveMs;
        const double refresh = runs[s].refreshMs;
        std::printf("  %8d  %7.1f (%6.2f)  %7.1f (%6.2f)  %7.1f (%6.2f)  %8.2fx  %8.2fx\n", n, base,
            base * 1000 / n, naive, naive * 1000 / n, refresh, refresh * 1000 / n, refresh / base,
            refresh / naive);
    }

    const double refreshMs[3] = { runs[0].refreshMs, runs[1].refreshMs, runs[2].refreshMs };
    const double earlyPerReading = (refreshMs[1] - refreshMs[0]) / (sizes[1] - sizes[0]);
    const double latePerReading = (refreshMs[2] - refreshMs[1]) / (sizes[2] - sizes[1]);
    const double growth = latePerReading / earlyPerReading;
    const bool fastEnough = refreshMs[1] <= targetMsAt10000;
    const bool linear = growth <= allowedGrowth;
    std::printf("  10,000 readings: %.1f ms (target <= %.0f ms) %s\n", refreshMs[1], targetMsAt10000,
        fastEnough ? "met" : "MISSED");
    std::printf("  cost of a further reading, 10,000-100,000 vs 1,000-10,000: %.2f vs %.2f µs = %.2fx "
                "(target <= %.1fx) %s\n",
        latePerReading * 1000, earlyPerReading * 1000, growth, allowedGrowth, linear ? "met" : "MISSED");
    return fastEnough && linear ? 0 : 1;
}
