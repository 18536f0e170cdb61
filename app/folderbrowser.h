#pragma once

#include <functional>

class QString;
class QUrl;

// Shows a folder in the desktop's file browser. Returns false when no
// browser could be asked.
bool openFolderInBrowser(const QString &dir);

// Replaces the desktop call with `opener` (it gets the folder as a local
// file URL), for tests that must not start a file browser; an empty function
// restores it.
void setFolderOpener(std::function<bool(const QUrl &)> opener);
