#pragma once

#include <QFont>

// The report's typeface, "Consolas", with WenQuanYi Micro Hei behind it: it
// covers the Chinese labels and, on systems without Consolas, the Latin text
// too. Its embedded CID font keeps the PDF's text extractable (some other CJK
// fonts come out of a PDF text extractor as wrong code points).
QFont reportFont(int pointSize, int weight);
