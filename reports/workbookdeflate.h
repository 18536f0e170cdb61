#pragma once

// zlib level at which the workbook's parts are deflated instead of the
// library's fixed default (see workbookdeflate.cpp). On sheet XML level 2 is
// as fast as level 1 and gives a file 7 % smaller.
constexpr int kWorkbookDeflateLevel = 2;
