#pragma once

class QPainter;

// Logo for the dark title bar, 104 x 40: an orange impact ball over a white test surface
// and the letters HTZ in white.
void drawTitleLogo(QPainter &p);

// Application icon, 256 x 256: the same mark in white on an orange rounded square.
void drawAppIcon(QPainter &p);

// "No picture" placeholder, 320 x 240: an empty, struck-through picture frame in light grey on white.
void drawNoPicture(QPainter &p);
