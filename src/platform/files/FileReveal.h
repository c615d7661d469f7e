#pragma once

#include <filesystem>
#include <functional>

namespace lumivane {

// "Show in File Manager": shows a file in the desktop's file manager with the file selected, through the
// org.freedesktop.FileManager1 ShowItems call on the session bus. Where no file manager answers that
// call, the folder that holds the file is opened instead. The file itself is never handed to the desktop
// to open, since its default application would run it.
//
// Thread contract: main thread only. reveal returns at once; the bus answers later.
class FileReveal {
public:
    using Handler = std::function<void(const std::filesystem::path&)>;

    static void reveal(const std::filesystem::path& file);
    // Replaces what reveal does (tests record the calls); an empty handler restores the desktop's.
    static void setHandler(Handler handler);
};

}  // namespace lumivane
