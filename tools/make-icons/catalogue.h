#pragma once

#include <QSize>
#include <QString>
#include <QVector>
#include <functional>

class QPainter;

// One picture of the resource folder: its file name, its size at 1x, the width of the grid
// its drawing function uses (scaled to fit), and whether an @2x variant is written as well.
struct Picture
{
    QString fileName;
    QSize size;
    qreal gridWidth;
    bool withDoubleSize;
    std::function<void(QPainter &)> draw;
};

QVector<Picture> allPictures();
