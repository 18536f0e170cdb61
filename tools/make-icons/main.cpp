// Draws every picture of the main program's resource folder and writes them as PNG files.
// Usage: make-icons OUTPUT_DIR

#include "catalogue.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

QImage render(const Picture &picture, int scale)
{
    // Sized in pixels as the 1x size times the scale; QImage memory starts uninitialised, hence
    // the transparent fill before drawing.
    QImage image(picture.size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps grid units to pixels: a 24-unit line icon at scale 2 gets 2 * 24 / 24 = 2, and a
    // 48-pixel badge on its 24-unit grid gets 2 at 1x and 4 at @2x.
    const qreal factor = scale * picture.size.width() / picture.gridWidth;
    p.scale(factor, factor);
    picture.draw(p);
    return image;
}

QString doubleSizeName(const QString &fileName)
{
    QString name = fileName;
    return name.insert(name.lastIndexOf('.'), "@2x");
}

bool writePicture(const QDir &dir, const Picture &picture, QTextStream &err)
{
    QVector<QPair<QString, int>> variants { { picture.fileName, 1 } };
    if (picture.withDoubleSize)
        variants.append({ doubleSizeName(picture.fileName), 2 });
    for (const auto &variant : variants) {
        const QString path = dir.filePath(variant.first);
        // The 1x file is written first and a failure stops at once, so a failed @2x leaves its 1x
        // file behind.
        if (!render(picture, variant.second).save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Only QImage and QPainter are used; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed only after the platform variable is set, because the platform plugin is chosen
    // while the application starts.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: make-icons OUTPUT_DIR\n";
        return 2;
    }
    QDir dir(args.at(1));
    // mkpath creates the folder together with any missing parents and also succeeds when it
    // already exists.
    if (!dir.mkpath(".")) {
        err << "cannot create " << args.at(1) << "\n";
        return 1;
    }
    for (const Picture &picture : allPictures()) {
        if (!writePicture(dir, picture, err))
            return 1;
    }
    return 0;
}
