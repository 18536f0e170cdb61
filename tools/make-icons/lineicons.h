#pragma once

class QColor;
class QPainter;

// Flat line icons on the 24 x 24 grid, drawn in the given colour.

// Title bar
void drawMinimise(QPainter &p, const QColor &color);
void drawMaximise(QPainter &p, const QColor &color);
void drawClose(QPainter &p, const QColor &color);

// Archive tree block
void drawNewFolder(QPainter &p, const QColor &color);
void drawRename(QPainter &p, const QColor &color);
void drawMoveUp(QPainter &p, const QColor &color);
void drawDelete(QPainter &p, const QColor &color);
void drawImportPicture(QPainter &p, const QColor &color);
void drawDeletePicture(QPainter &p, const QColor &color);

// View switch
void drawTable(QPainter &p, const QColor &color);
void drawBarChart(QPainter &p, const QColor &color);
void drawLineChart(QPainter &p, const QColor &color);

// Drop-down markers
void drawChevronRight(QPainter &p, const QColor &color);
void drawChevronDown(QPainter &p, const QColor &color);
void drawChevronUp(QPainter &p, const QColor &color);
