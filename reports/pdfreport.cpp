#include "pdfreport.h"

#include "appsettings.h"
#include "asciiglyphs.h"
#include "atomicfile.h"
#include "charts.h"
#include "codetables.h"
#include "pictureimport.h"
#include "reportfont.h"
#include "reportslogging.h"
#include "traceabilityblock.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>
#include <algorithm>
#include <memory>

using QtCharts::QChart;
using QtCharts::QChartView;

namespace {

constexpr int kResolution = 300;
constexpr qreal kMarginPoints = 30;
constexpr int kTitlePixelSize = 100;
constexpr int kHeaderValueX = 600; // company and tester names
constexpr int kNoteLineAdvance = 80;
constexpr int kPictureBox = 1000;
constexpr int kFooterGap = 30; // between the page's content and its page number
const QSize kSingleChartBox(1024, 768);

QString formatted(const QDateTime &time, const QString &format)
{
    return QLocale::c().toString(time, format);
}

QString number(double value, char format = 'g', int precision = 6)
{
    return QString::number(value, format, precision);
}

using DrawChart = void (*)(const Measurement_T &, QChartView *, bool);

// Draws a chart into its report view and takes the view's image; without a
// view, into one made as the window makes its hidden report views: at their
// size, with the report's axis fonts, never shown.
QPixmap renderReportChart(DrawChart draw, const Measurement_T &measurement, QChartView *view)
{
    if (view) {
        draw(measurement, view, true);
        return reportChartPicture(view);
    }
    auto *chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    QChartView ownView(chart);
    ownView.setRenderHint(QPainter::Antialiasing);
    ownView.resize(kReportChartWidth, kReportChartHeight);
    draw(measurement, &ownView, true);
    return reportChartPicture(&ownView);
}

bool showsHistogram(int chartChoice)
{
    return chartChoice == 1 || chartChoice == 3;
}

bool showsLineChart(int chartChoice)
{
    return chartChoice == 2 || chartChoice == 3;
}

} // namespace

// Paints one report page after page, keeping the row cursor `y` (device
// pixels from the top of the printable area) and the layout quantities of
// the body font.
class PdfReportPainter
{
    Q_DECLARE_TR_FUNCTIONS(PdfReport)

public:
    PdfReportPainter(QPdfWriter *writer, QPainter *painter, const PdfReportContent &content);

    void paint();

private:
    void layOut();
    void drawHeader();
    void drawNameRow(const QString &label, const QString &name);
    void drawSettingsBlock();
    void drawCharts();
    void drawChart(const QString &caption, const QPixmap &image);
    void drawBothCharts();
    void drawNotes();
    void drawPicture();
    void drawReadings();
    void drawReadingsHeading();
    void drawReadingRow(int number, const MeasureData_T &reading);
    void drawTraceability();
    void drawPageNumber();
    QString readingCountText() const;
    QString readingText(const MeasureData_T &reading) const;
    QString statistic(double value, char format = 'g', int precision = 6) const;

    // Left-aligned text in the rectangle (x, y, W, h).
    void text(int x, int top, const QString &s);
    // The same for a short text in the row at `y`, placed on its baseline:
    // a report of 100,000 readings draws 300,000 of them, and laying each
    // out in a rectangle took most of its time; its glyphs come from
    // `rowGlyphs` where it can.
    void cell(int x, const QString &s);
    // A row of the two-column block: label and value at `x`, `x` + L.
    void pair(int x, const QString &label, const QString &value);
    void line(int x1, int y1, int x2, int y2);
    // The painter's own calls, left out while pages are only counted.
    void drawTextIn(const QRect &rect, int flags, const QString &s);
    void drawPixmapAt(int x, int top, const QPixmap &pixmap);
    void fullWidthLine(int top) { line(0, top, W, top); }
    int textWidth(const QString &s) const;
    void newPage();

    QPdfWriter *writer;
    QPainter *painter;
    const PdfReportContent &content;
    Measurement_T measurement; // its statistics are recomputed here
    const CodeTables codes;

    int W = 0, H = 0; // printable area above the page number
    int pageBottom = 0; // of the whole printable area
    int W2 = 0, W3 = 0;
    int h = 0; // body font height
    int ascent = 0; // of the body font
    std::unique_ptr<AsciiGlyphs> rowGlyphs; // of the body font
    int g = 0; // row pitch
    int G = 0; // larger gap
    int L = 0; // value offset in the two-column block
    int y = 0;
    // The report is laid out twice: first only to count its pages, for
    // "page n of N", then drawn.
    bool counting = false;
    int page = 1;
    int pageCount = 1;
};

PdfReportPainter::PdfReportPainter(QPdfWriter *writer, QPainter *painter, const PdfReportContent &content)
    : writer(writer)
    , painter(painter)
    , content(content)
    , measurement(content.measurement)
{
    W = painter->viewport().width();
    pageBottom = painter->viewport().height();
    W2 = W / 2;
    W3 = W / 3;
}

void PdfReportPainter::paint()
{
    counting = true;
    layOut();
    pageCount = page;
    counting = false;
    page = 1;
    y = 0;
    layOut();
    drawPageNumber();
}

void PdfReportPainter::layOut()
{
    drawHeader();
    drawSettingsBlock();
    drawCharts();
    drawNotes();
    drawPicture();
    drawReadings();
    drawTraceability();
}

void PdfReportPainter::drawHeader()
{
    painter->setPen(Qt::black);
    QFont title = reportFont(20, QFont::Black);
    title.setPixelSize(kTitlePixelSize);
    painter->setFont(title);
    // The font's descent reaches below the 100-pixel box; unclipped, the
    // title keeps its descenders.
    drawTextIn(QRect(0, 0, W, kTitlePixelSize), Qt::AlignHCenter | Qt::TextDontClip, tr("Test Report"));

    painter->setFont(reportFont(14, QFont::Normal));
    h = painter->fontMetrics().height();
    ascent = painter->fontMetrics().ascent();
    rowGlyphs = std::make_unique<AsciiGlyphs>(*painter);
    g = (h / 10) * 11;
    G = (h / 10) * 22;
    L = textWidth(tr("测量材料:")) + 50;
    H = pageBottom - h - kFooterGap; // room for the page number on every page

    text(0, 150, tr("project"));
    drawPixmapAt(W - 200, 0, content.logo);
    painter->setPen(
        QPen(QBrush(QColor(0, 0, 0, 255), Qt::SolidPattern), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    line(0, 150 + g, textWidth(tr("project")), 150 + g);
    y = 160 + g;

    drawNameRow(tr("Company name: "), content.company);
    drawNameRow(tr("Testing User: "), content.tester);
    text(0, y,
        tr("First Reading date: ") + QLatin1Char('\t') + formatted(measurement.time, "yyyy-MM-dd hh:mm"));
    y += G;
    text(0, y, measurement.name);
    y += g;
    fullWidthLine(y);
    y += 10;
}

// Label, then the name on a line that runs 100 pixels past it where the
// page allows.
void PdfReportPainter::drawNameRow(const QString &label, const QString &name)
{
    text(0, y, label);
    text(kHeaderValueX, y, name);
    int underline = textWidth(name) + 100;
    if (underline >= W)
        underline = textWidth(name);
    line(kHeaderValueX, y + g, kHeaderValueX + underline, y + g);
    y += g + 10;
}

void PdfReportPainter::drawSettingsBlock()
{
    const quint8 unit = measurement.unit;
    measurement.updateStatistics();
    pair(0, tr("测量次数"), readingCountText());
    pair(W2, tr("测量日期"), formatted(measurement.time, "yyyy-MM-dd"));
    y += g;
    pair(0, tr("测量材料:"), codes.materialName(measurement.material, unit));
    y += g;
    pair(0, tr("单位:"), codes.unitName(unit));
    pair(W2, tr("硬度/强度:"), codes.scaleKindName(measurement.scaleKind));
    y += g;
    pair(0, tr("冲击装置:"), codes.impactDeviceName(measurement.impactDevice));
    pair(W2, tr("冲击方向:"), codes.directionName(measurement.impactDirection));
    y += g;

    pair(0, tr("最大值:"), statistic(measurement.maxValue));
    pair(W2, tr("最小值:"), statistic(measurement.minValue));
    y += g;
    pair(0, tr("平均值:"), statistic(measurement.avgValue, 'f', 1));
    pair(W2, tr("S.Dev:"), statistic(measurement.spread));
    y += g;
    pair(0, tr("上限阈值:"), number(measurement.upperLimit));
    pair(W2, tr("下限阈值:"), number(measurement.lowerLimit));
    y += g;
    fullWidthLine(y);
    y += 30;
}

void PdfReportPainter::drawCharts()
{
    switch (content.chartChoice) {
    case 1:
        drawChart(tr("直方图"), content.histogram);
        break;
    case 2:
        drawChart(tr("折线图"), content.lineChart);
        break;
    case 3:
        drawBothCharts();
        break;
    default:
        break;
    }
}

void PdfReportPainter::drawChart(const QString &caption, const QPixmap &image)
{
    drawTextIn(QRect(0, y, W, h), Qt::AlignCenter, caption);
    y += g;
    const QPixmap scaled = image.isNull()
        ? image
        : image.scaled(kSingleChartBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    drawPixmapAt((W - scaled.width()) / 2, y, scaled);
    y += scaled.height() + 30;
    fullWidthLine(y);
    y += 10;
}

void PdfReportPainter::drawBothCharts()
{
    drawTextIn(QRect(0, y, W2, h), Qt::AlignCenter, tr("直方图"));
    drawTextIn(QRect(W2, y, W2, h), Qt::AlignCenter, tr("折线图"));
    y += g;
    const auto fit = [](const QPixmap &image) {
        return image.isNull()
            ? image
            : image.scaled(kSingleChartBox, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QPixmap histogram = fit(content.histogram);
    const QPixmap lineChart = fit(content.lineChart);
    drawPixmapAt((W2 - histogram.width()) / 2, y, histogram);
    drawPixmapAt((W2 - lineChart.width()) / 2 + W2, y, lineChart);
    y += std::max(histogram.height(), lineChart.height()) + 30;
    fullWidthLine(y);
    y += 10;
}

// One paragraph per line, wrapped to the page width; a paragraph moves to
// the next page whole when it does not fit. Without notes there is no
// heading, which would otherwise stand over the readings table.
void PdfReportPainter::drawNotes()
{
    if (content.notes.trimmed().isEmpty())
        return;
    text(0, y, tr("Notes"));
    y += g;
    line(0, y, textWidth(tr("Notes")), y);
    y += 10;

    QString notes = content.notes;
    QTextStream stream(&notes, QIODevice::ReadOnly);
    const int flags = Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere;
    while (!stream.atEnd()) {
        const QString paragraph = stream.readLine(1000);
        // Measured as laid out, so the rectangle never clips a wrapped line.
        const QRect needed = painter->boundingRect(QRect(0, 0, W, 0), flags, paragraph);
        const int lines = std::max(textWidth(paragraph) / W + 1, (needed.height() + h - 1) / h);
        if (y + kNoteLineAdvance * lines > H)
            newPage();
        drawTextIn(QRect(0, y, W, lines * h), flags, paragraph);
        y += kNoteLineAdvance * lines;
    }
}

void PdfReportPainter::drawPicture()
{
    QPixmap picture = measurement.picture;
    if (picture.isNull())
        return;
    if (picture.width() > kPictureBox || picture.height() > kPictureBox)
        picture = QPixmap::fromImage(
            scaledPicture(picture.toImage(), QSize(kPictureBox, kPictureBox), Qt::KeepAspectRatio));
    if (y + picture.height() > H)
        newPage();
    drawPixmapAt(W2 - picture.width() / 2, y, picture);
    y += picture.height();
    if (y > H)
        newPage();
}

// Every reading, valid or not, numbered from 1. Rows never cross the bottom
// margin, the header row never stays alone at the foot of a page, and every
// page the table runs onto starts with it again.
void PdfReportPainter::drawReadings()
{
    if (y + g + h > H)
        newPage();
    drawReadingsHeading();
    int number = 1;
    for (const MeasureData_T &reading : qAsConst(measurement.readings)) {
        if (y + h > H) {
            newPage();
            drawReadingsHeading();
        }
        if (!counting)
            drawReadingRow(number, reading);
        ++number;
        y += g;
    }
}

void PdfReportPainter::drawReadingsHeading()
{
    text(0, y, tr("编号"));
    text(W3, y, tr("时间"));
    text(2 * W3, y, tr("数据"));
    y += g;
}

void PdfReportPainter::drawReadingRow(int number, const MeasureData_T &reading)
{
    cell(0, QString::number(number));
    cell(W3 - 100, formatted(reading.time, "yyyy-MM-dd hh:mm:ss"));
    cell(2 * W3 + 100, readingText(reading));
}

// The verification behind the report, below a rule, its heading underlined;
// on a new page when it does not fit whole on this one.
void PdfReportPainter::drawTraceability()
{
    const QStringList &lines = content.traceability;
    if (lines.isEmpty())
        return;
    constexpr int gapAbove = 40;
    constexpr int ruleGap = 10;
    const int needed = gapAbove + ruleGap * 2 + g * lines.size();
    if (y + needed > H)
        newPage();
    else
        y += gapAbove;
    fullWidthLine(y);
    y += ruleGap;
    for (int i = 0; i < lines.size(); ++i) {
        drawTextIn(QRect(0, y, W, h), Qt::AlignLeft, lines.at(i));
        if (i == 0) {
            line(0, y + g, textWidth(lines.at(i)), y + g);
            y += ruleGap;
        }
        y += g;
    }
}

// "page n of N" at the foot of every page of a report longer than one.
void PdfReportPainter::drawPageNumber()
{
    if (pageCount > 1)
        drawTextIn(QRect(0, pageBottom - h, W, h), Qt::AlignRight,
            tr("第 %1 页，共 %2 页").arg(page).arg(pageCount));
}

// The readings the statistics leave out (unreadable, inf or NaN) are said,
// so the count never seems to be the statistics' own when it is not.
QString PdfReportPainter::readingCountText() const
{
    const int all = measurement.readings.size();
    if (measurement.numberCount == all)
        return QString::number(all);
    return tr("%1（统计 %2 个有效值）").arg(all).arg(measurement.numberCount);
}

QString PdfReportPainter::readingText(const MeasureData_T &reading) const
{
    return reading.shownText(codes.unitName(static_cast<quint8>(reading.unit)));
}

// With no reading that has a number there is no maximum, minimum, average
// or range to print: "--", not a 0 a reader would take for a result.
QString PdfReportPainter::statistic(double value, char format, int precision) const
{
    return measurement.numberCount > 0 ? number(value, format, precision) : QStringLiteral("--");
}

void PdfReportPainter::text(int x, int top, const QString &s)
{
    drawTextIn(QRect(x, top, W, h), Qt::AlignLeft, s);
}

void PdfReportPainter::drawTextIn(const QRect &rect, int flags, const QString &s)
{
    if (!counting)
        painter->drawText(rect, flags, s);
}

void PdfReportPainter::drawPixmapAt(int x, int top, const QPixmap &pixmap)
{
    if (!counting)
        painter->drawPixmap(x, top, pixmap);
}

void PdfReportPainter::cell(int x, const QString &s)
{
    if (!rowGlyphs->draw(painter, QPointF(x, y + ascent), s))
        painter->drawText(QPoint(x, y + ascent), s);
}

void PdfReportPainter::pair(int x, const QString &label, const QString &value)
{
    text(x, y, label);
    text(x + L, y, value);
}

void PdfReportPainter::line(int x1, int y1, int x2, int y2)
{
    if (!counting)
        painter->drawLine(x1, y1, x2, y2);
}

int PdfReportPainter::textWidth(const QString &s) const
{
    return painter->fontMetrics().horizontalAdvance(s);
}

void PdfReportPainter::newPage()
{
    if (!counting) {
        drawPageNumber();
        writer->newPage();
    }
    ++page;
    y = 0;
}

// Written beside the target and put in place only when whole: a full disk
// or a killed program leaves an older report of that name as it was.
bool writePdfReport(const QString &fileName, const PdfReportContent &content, QString *error)
{
    AtomicFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(kResolution);
        writer.setTitle(PdfReportPainter::tr("Test Report"));
        writer.setCreator(QStringLiteral("Tool by QUORVEX"));
        writer.setPageMargins(
            QMarginsF(kMarginPoints, kMarginPoints, kMarginPoints, kMarginPoints), QPageLayout::Point);
        QPainter painter;
        if (painter.begin(&writer)) {
            PdfReportPainter(&writer, &painter, content).paint();
            painted = painter.end();
        }
    }
    if (!painted)
        file.setFailed(QStringLiteral("the report could not be painted"));
    if (file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

PdfReportContent pdfReportContent(const Measurement_T &measurement, const AppSettings &settings,
    const QString &notes, const QString &logDataDir, const ReportChartViews &views)
{
    PdfReportContent content;
    content.measurement = measurement;
    if (!settings.pdfLogo.isNull())
        content.logo
            = settings.pdfLogo.scaled(50, 50, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    content.company = settings.company;
    content.tester = settings.tester;
    content.chartChoice = settings.pdfChart;
    if (showsHistogram(settings.pdfChart))
        content.histogram = renderReportChart(drawHistogram, measurement, views.histogram);
    if (showsLineChart(settings.pdfChart))
        content.lineChart = renderReportChart(drawLineChart, measurement, views.lineChart);
    content.notes = notes;
    content.traceability = reportTraceability(measurement, logDataDir);
    return content;
}

DataExport_T exportPdfReportFile(const Measurement_T &measurement, const AppSettings &settings,
    const QString &notes, QChartView *histogramReportView, QChartView *lineChartReportView)
{
    DataExport_T result;
    result.path = dataExportPath(settings.dataDir, QStringLiteral(".pdf"));
    const PdfReportContent content = pdfReportContent(
        measurement, settings, notes, settings.dataDir, { histogramReportView, lineChartReportView });
    if (!writePdfReport(result.path, content, &result.error))
        qCWarning(lcReports) << "report not written:" << result.path << result.error;
    return result;
}
