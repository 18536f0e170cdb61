#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Reads a PDF back with poppler-utils, a reader independent of the writer.
namespace pdfreader {

// Runs a poppler tool; false when it could not run or failed.
inline bool run(const QString &tool, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return ok;
}

// Standard output of a poppler tool, empty when it failed.
inline QString outputOf(const QString &tool, const QStringList &arguments)
{
    QString output;
    return run(tool, arguments, &output) ? output : QString();
}

// The text with its physical layout kept, one text row a line (a page
// break is one more line break).
inline QString text(const QString &pdf)
{
    return outputOf(QStringLiteral("pdftotext"),
        { QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
            QStringLiteral("-") })
        .replace(QLatin1Char('\f'), QLatin1Char('\n'));
}

inline int pageCount(const QString &pdf)
{
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(outputOf(QStringLiteral("pdfinfo"), { pdf }));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The columns pdfimages -list gives for every embedded image (soft masks
// left out), in page order: page, num, type, width, height, color, comp,
// bpc, enc, interp, object, ID, x-ppi, y-ppi, size, ratio.
inline QList<QStringList> imageRows(const QString &pdf)
{
    QList<QStringList> rows;
    const QStringList lines = outputOf(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 13 && fields.at(2) == QLatin1String("image"))
            rows.append(fields);
    }
    return rows;
}

// Width x height of every embedded image, in page order.
inline QStringList imageSizes(const QString &pdf)
{
    QStringList sizes;
    for (const QStringList &fields : imageRows(pdf))
        sizes.append(fields.at(3) + QLatin1Char('x') + fields.at(4));
    return sizes;
}

// The resolution each image is drawn at on the page ("x-ppi x y-ppi").
inline QStringList imageResolutions(const QString &pdf)
{
    QStringList resolutions;
    for (const QStringList &fields : imageRows(pdf))
        resolutions.append(fields.at(12) + QLatin1Char('x') + fields.at(13));
    return resolutions;
}

// Fraction of the image's pixels near `colour` (the chart images may be
// stored with lossy compression).
inline double shareOf(const QImage &image, const QColor &colour)
{
    int near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green())
                    + qAbs(c.blue() - colour.blue())
                < 40)
                ++near;
        }
    }
    return double(near) / (image.width() * image.height());
}

inline QString withoutSpace(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace pdfreader
