#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumivane {

// One short free-text note per media file, kept beside the program's other caches: "<cacheFileName>.json"
// in the "Notes" application folder, so every project using the file sees the same note, and a changed or
// moved file no longer finds it. JSON: {"text": …, "by": …, "date": seconds since 2001-01-01 UTC}, "by"
// left out when absent. A later save replaces the note. Every failure is silent.
//
// Threads: any (saves replace the file atomically).
namespace MediaNotes {

struct Note {
    std::string text;               // trimmed, at most 800 characters as a person counts them
    std::optional<std::string> by;  // who wrote it
    double date = 0;                // seconds since 2001-01-01 00:00:00 UTC

    friend bool operator==(const Note&, const Note&) = default;
};

constexpr int longestNote = 800;

// The "Notes" folder, made (with its parents) on every call.
std::filesystem::path folder();
// The file's note; none when there is none or it can't be read or decoded.
std::optional<Note> note(const std::string& mediaPath);
// A note file's bytes as a note; none when they don't decode.
std::optional<Note> decode(std::string_view bytes);
// Trims the text; blank saves nothing (an earlier note stays); longer than 800 characters is cut there.
void save(const std::string& text, const std::string& mediaPath, const std::optional<std::string>& by = std::nullopt);

}  // namespace MediaNotes

}  // namespace lumivane
