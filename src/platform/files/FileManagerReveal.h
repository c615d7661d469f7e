#pragma once

#include <QUrl>

#include <functional>
#include <string>

namespace lumivane {

// Shows a file or folder selected in the desktop's file manager: the org.freedesktop.FileManager1
// ShowItems call on the session bus, answered within 2 s; when that fails, `openFolder` gets the
// containing folder (QDesktopServices::openUrl in the program). The item itself is never handed to
// a URL handler, which might run it.
//
// Main thread; returns at once (the answer arrives in the event loop).
void showInFileManager(const std::string& path, std::function<void(const QUrl&)> openFolder = {});

}  // namespace lumivane
