#pragma once

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/TempFolder.h"
#include "support/EventLoop.h"
#include "support/PictureFixtures.h"

namespace lumivane::testsupport {

// Calls an operation that reports through a completion, and waits for it on the main thread.
template <class T>
std::optional<T> await(const std::function<void(std::function<void(T)>)>& start, int milliseconds = 60000) {
    std::optional<T> result;
    start([&](T value) { result = std::move(value); });
    if (!spinUntil([&] { return result.has_value(); }, milliseconds)) return std::nullopt;
    return result;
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
