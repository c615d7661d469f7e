#pragma once

#include <filesystem>
#include <functional>

namespace lumivane {

// "Show in File Manager" for views that tests must observe: reveal goes to showInFileManager
// (FileManagerReveal.h) unless a test has put its own handler in place.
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
