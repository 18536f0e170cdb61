#pragma once

#include <functional>

class QString;
class QUrl;

// Opens an exported file in the desktop's default viewer for its type. Does
// nothing for a file that does not exist; returns whether a viewer was asked.
bool openInViewer(const QString &path);

// Replaces the desktop call (QDesktopServices::openUrl) with `opener`, for
// tests that must not start viewers; an empty function restores it.
void setViewerOpener(std::function<bool(const QUrl &)> opener);
