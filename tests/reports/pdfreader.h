#pragma once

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

// Width x height of every embedded image (soft masks left out), in page order.
inline QStringList imageSizes(const QString &pdf)
{
    QStringList sizes;
    const QStringList lines = outputOf(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 4 && fields.at(2) == QLatin1String("image"))
            sizes.append(fields.at(3) + QLatin1Char('x') + fields.at(4));
    }
    return sizes;
}

// The resolution each embedded image is drawn at on the page ("x-ppi x y-ppi"),
// soft masks left out, in page order.
inline QStringList imageResolutions(const QString &pdf)
{
    QStringList resolutions;
    const QStringList lines = outputOf(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 13 && fields.at(2) == QLatin1String("image"))
            resolutions.append(fields.at(12) + QLatin1Char('x') + fields.at(13));
    }
    return resolutions;
}

inline QString withoutSpace(QString s)
{
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace pdfreader
