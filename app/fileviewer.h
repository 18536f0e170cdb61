#pragma once

#include <functional>

class QString;
class QUrl;

// Opens an exported file in the desktop's default viewer for its type.
// Returns false, asking nothing, for a file that does not exist. `failed`
// runs when no viewer opens the file: the desktop's opener (xdg-open) cannot
// be started or finds no program for the type. It may run at once or later,
// from the event loop.
bool openInViewer(const QString &path, const std::function<void()> &failed = {});

// Replaces the desktop call with `opener`, which returns whether a viewer
// took the file, for tests that must not start viewers; an empty function
// restores it.
void setViewerOpener(std::function<bool(const QUrl &)> opener);
