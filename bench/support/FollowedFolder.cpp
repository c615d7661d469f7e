/*
 * Fills a directory tree on disk with tiny one-byte files, a hidden folder and a link cycle, as
 * input for code that walks folders.
 */
#include "support/FollowedFolder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace lumivane::benchsupport {

void makeFollowedFolder(const std::filesystem::path& root, int folders, int perFolder) {
    static const char* const names[] = {"clip%d.mov", "A%03d.MP4", "take %d.mkv", "sound%d.wav", "still%d.jpg",
                                        "notes%d.txt", "clip%d.xml", ".hidden%d.mov", "C%04d.MTS", "render%d.mp4"};
    char name[64];
    for (int f = 0; f < folders; ++f) {
        const std::filesystem::path folder = root / ("Card " + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < perFolder; ++i) {
            // The pattern repeats every ten entries but the number is i itself, so names never
            // collide within a folder: 1 gives A001.MP4, 11 gives A011.MP4.
            std::snprintf(name, sizeof name, names[i % 10], i);
            std::ofstream(folder / name).put('x');
        }
    }
    std::filesystem::create_directories(root / ".thumbnails");
    for (int i = 0; i < 20; ++i) std::ofstream(root / ".thumbnails" / ("t" + std::to_string(i) + ".jpg")).put('x');
    // The link needs "Card 0", so folders must be at least 1, and it throws if "loop" already
    // exists. The target is stored as given, so only an absolute root leads back to the top.
    std::filesystem::create_directory_symlink(root, root / "Card 0" / "loop");
}

}  // namespace lumivane::benchsupport
