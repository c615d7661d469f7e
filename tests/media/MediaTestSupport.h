#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/TempFolder.h"
#include "support/EventLoop.h"

namespace lumivane::testsupport {

// Calls an operation that reports through a completion, and waits for it on the main thread.
template <class T>
std::optional<T> await(const std::function<void(std::function<void(T)>)>& start, int milliseconds = 60000) {
    std::optional<T> result;
    start([&](T value) { result = std::move(value); });
    if (!spinUntil([&] { return result.has_value(); }, milliseconds)) return std::nullopt;
    return result;
}

// A copy of a JPEG file with an EXIF segment that gives the orientation.
inline std::string withExifOrientation(const std::string& jpeg, int orientation) {
    // "Exif\0\0", then a little-endian TIFF header and one IFD with the orientation tag.
    const unsigned char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0,
                                  0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<unsigned char>(orientation), 0, 0, 0,
                                  0, 0, 0, 0};
    std::string segment = "\xFF\xE1";
    std::size_t length = sizeof exif + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    segment.append(reinterpret_cast<const char*>(exif), sizeof exif);
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// An executable script standing in for ffmpeg: it appends its arguments, one run a line, to
// <folder>/runs.txt, and runs `body` with the output path in $out.
inline std::string fakeFFmpeg(const TempFolder& folder, const std::string& body) {
    auto script = folder / "ffmpeg";
    putFile(script, "#!/bin/sh\n"
                    "echo \"$*\" >> '" + (folder / "runs.txt").string() + "'\n"
                    "for a; do out=\"$a\"; done\n"
                    "out=\"${out#file:}\"\n" + body + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
}

}  // namespace lumivane::testsupport
