// Selecting a measurement of 1,000, 10,000 and 100,000 readings, as the user
// waits for it: the table, the statistics tiles, both charts (drawn and
// painted, side by side as two shown views) and the picture, until the window
// has repainted. Next to it, from the same run, the baseline of creating and
// freeing the table's cells alone (three QTableWidgetItems per reading, texts
// made beforehand), the part no table of items can avoid.
// Each figure is the best of a few rounds, the sizes taking turns: the machine
// is shared. A size whose round took over 20 s is not measured again.
// Targets: 100,000 readings within 200 ms; the cost of each further reading
// from 10,000 to 100,000 no more than 1.5 times that from 1,000 to 10,000
// (linear growth).
#include "charts.h"
#include "datatable.h"
#include "measurement.h"
#include "navbutton.h"
#include "picturepanel.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QHBoxLayout>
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
constexpr double targetMsAt100000 = 200;
constexpr double allowedGrowth = 1.5;
constexpr int rounds = 5;
constexpr double roundLimitMs = 20000;

Measurement_T measurementOf(int count)
{
    Measurement_T m;
    m.unit = 1;
    m.upperLimit = 800;
    m.lowerLimit = 450;
    QPixmap picture(640, 480);
    picture.fill(Qt::darkCyan);
    m.picture = picture;
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
    m.readings.reserve(count);
    for (int i = 0; i < count; ++i) {
        MeasureData_T r;
        r.value = 400 + (i * 37) % 500 + 0.5f;
        r.unit = 1;
        r.time = start.addSecs(i);
        r.valid = i % 50 != 7;
        r.text = r.valid ? QStringLiteral("%1").arg(double(r.value), 0, 'f', 1) : QStringLiteral("E-1");
        r.marked = i % 100 == 3;
        m.readings.append(r);
    }
    return m;
}

// The panel widgets and both chart views, shown in a window the size of the
// main window.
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
    QWidget *histogramTab = new QWidget;
    QWidget *lineChartTab = new QWidget;
    ChartViews charts;
    std::unique_ptr<DataTable> dataTable;
    std::unique_ptr<PicturePanel> panel;

    View()
    {
        auto *columns = new QHBoxLayout(&window);
        auto *left = new QVBoxLayout;
        auto *right = new QVBoxLayout;
        columns->addLayout(left);
        columns->addLayout(right);
        for (QWidget *widget : std::initializer_list<QWidget *> { buttons[0], buttons[1], buttons[2],
                 buttons[3], table, picture, hint, value, unit, count, list, screen })
            left->addWidget(widget);
        right->addWidget(histogramTab);
        right->addWidget(lineChartTab);
        charts = createChartViews(&window, new QVBoxLayout(histogramTab), new QVBoxLayout(lineChartTab));
        picture->setMinimumSize(300, 200);
        table->setMinimumSize(600, 450);
        window.resize(1500, 1000);
        window.show();
        dataTable = std::make_unique<DataTable>(table,
            DataTable::StatisticsButtons { buttons[0], buttons[1], buttons[2], buttons[3] },
            DataTable::ReadingLabels { value, unit, count });
        panel = std::make_unique<PicturePanel>(
            PicturePanel::Widgets { picture, hint, value, unit, count, list, screen }, dataTable.get(),
            &window);
        // As the window wires it: the refresh's chart step.
        QObject::connect(panel.get(), &PicturePanel::redrawCharts, &window, [this](const Measurement_T &m) {
            drawHistogram(m, charts.histogramView, false);
            drawLineChart(m, charts.lineChartView, false);
        });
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    View view;
    Measurement_T small = measurementOf(3);

    std::printf("selecting a measurement (table, statistics, both charts, picture, repaint),\n"
                "best of the rounds, ms (µs per reading):\n");
    std::printf("  %8s  %17s  %19s  %9s\n", "readings", "baseline cells", "selection+paint", "/baseline");
    struct Size
    {
        Measurement_T measurement;
        QStringList texts;
        double baseMs = 1e12;
        double selectMs = 1e12;
    };
    std::vector<Size> runs;
    for (const int n : sizes) {
        Size size;
        size.measurement = measurementOf(n);
        size.texts = cellTexts(size.measurement);
        runs.push_back(std::move(size));
    }
    // Another measurement was shown before, as when the user clicks from one to the next.
    auto reset = [&] {
        view.panel->refreshMeasurementView(&small);
        QApplication::processEvents();
    };
    for (int round = 0; round < rounds; ++round) {
        for (Size &size : runs) {
            if (size.selectMs > roundLimitMs && size.selectMs < 1e12)
                continue;
            size.baseMs = std::min(size.baseMs, elapsedMs([] {}, [&] { createCellsOnly(size.texts); }));
            const double ms = elapsedMs(reset, [&] {
                view.panel->refreshMeasurementView(&size.measurement);
                QApplication::processEvents();
            });
            size.selectMs = std::min(size.selectMs, ms);
            std::fprintf(stderr, "  round %d, %d readings: %.1f ms\n", round + 1,
                int(size.measurement.readings.size()), ms);
        }
    }
    for (int s = 0; s < 3; ++s) {
        const int n = sizes[s];
        const double base = runs[s].baseMs;
        const double select = runs[s].selectMs;
        std::printf("  %8d  %7.1f (%6.2f)  %9.1f (%6.2f)  %8.2fx\n", n, base, base * 1000 / n, select,
            select * 1000 / n, select / base);
    }

    const double selectMs[3] = { runs[0].selectMs, runs[1].selectMs, runs[2].selectMs };
    const double earlyPerReading = (selectMs[1] - selectMs[0]) / (sizes[1] - sizes[0]);
    const double latePerReading = (selectMs[2] - selectMs[1]) / (sizes[2] - sizes[1]);
    const double growth = latePerReading / earlyPerReading;
    const bool fastEnough = selectMs[2] <= targetMsAt100000;
    const bool linear = growth <= allowedGrowth;
    std::printf("  100,000 readings: %.1f ms (target <= %.0f ms) %s\n", selectMs[2], targetMsAt100000,
        fastEnough ? "met" : "MISSED");
    std::printf("  cost of a further reading, 10,000-100,000 vs 1,000-10,000: %.2f vs %.2f µs = %.2fx "
                "(target <= %.1fx) %s\n",
        latePerReading * 1000, earlyPerReading * 1000, growth, allowedGrowth, linear ? "met" : "MISSED");
    return fastEnough && linear ? 0 : 1;
}
