#pragma once

class QPainter;

// Badges for the statistics tiles, on the 24 x 24 grid: a white glyph on a translucent
// white disc, made to sit on a coloured tile beside a large number.
void drawMaximumBadge(QPainter &p);
void drawMinimumBadge(QPainter &p);
void drawAverageBadge(QPainter &p);
void drawSpreadBadge(QPainter &p);
