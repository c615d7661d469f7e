#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Project.h"
#include "model/Result.h"

namespace lumivane::SavedDocument {

// The project file: {"version": 1, "project": {...}}.
enum class Style {
    document,  // Save, Save As, autosave in place: pretty-printed, keys sorted
    compact,   // the recovery file: no extra whitespace, keys in declaration order
};

// The file's bytes. Fails, naming the key path, when any number is not finite.
Result<std::string> write(const Project& project, Style style);

// Where the project holds a number that is not finite, as the sentence write() would fail with; none
// when every number is finite. No edit may leave such a number behind: the project could not be saved.
std::optional<std::string> nonFiniteNumber(const Project& project);

// The project a file holds, as stored (no normalisation, relative paths left to the caller).
// Fails as a whole, naming the key path, on malformed JSON, a missing or null required key,
// a value of the wrong type, an unknown enumeration string, a bad UUID or bad Base64.
// "version" must be an integer; its value is not used.
Result<Project> read(std::string_view bytes);

// One track as the file holds it in "videoTracks" or "audioTracks", read by the same reader as a whole
// file's tracks: keys added later (solo, locked, ducking) take their defaults when missing.
Result<Track> readTrack(std::string_view bytes);

}  // namespace lumivane::SavedDocument
