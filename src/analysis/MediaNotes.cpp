/*
 * Stores each note as a small JSON file named after its media file, and reads it back through a
 * strict decoder. Saving goes through folder(), which creates the directory, while reading only
 * builds the path. A missing file and one that fails to decode both come back as no note, so
 * callers can't tell them apart.
 */
#include "analysis/MediaNotes.h"

#include <QDateTime>
#include <QString>
#include <QTextBoundaryFinder>

#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "media/FileStamp.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"
#include "platform/json/OutsideJson.h"

namespace lumivane::MediaNotes {

namespace {

// 11,323 days of 86,400 seconds; subtracting it moves a Unix time to the 2001 epoch.
constexpr double secondsFrom1970To2001 = 978307200.0;
constexpr std::size_t largestFile = 1u << 20;
constexpr std::string_view folderName = "Notes";

std::filesystem::path noteName(const std::string& mediaPath) { return cacheFileName(mediaPath) + ".json"; }

// The first `count` characters a person would count (letters with their marks, whole emoji).
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1) ++seen;
    // The finder runs off the end when the text has fewer characters than asked for: "ab" with a
    // count of 3 stops at 1, then 2, then -1, and is returned whole.
    if (finder.position() == -1) return text;
    return text.left(finder.position());
}

}  // namespace

std::filesystem::path folder() { return AppPaths::applicationSupportSubfolder(folderName); }

std::optional<Note> note(const std::string& mediaPath) {
    // Read without making the folder: the library lists every item's note on each look.
    auto bytes = readWholeFile(AppPaths::applicationSupportSubfolderPath(folderName) / noteName(mediaPath), largestFile);
    if (!bytes) return std::nullopt;
    return decode(*bytes);
}

std::optional<Note> decode(std::string_view bytes) {
    const nlohmann::json file = parseOutsideJson(bytes);
    if (!file.is_object()) return std::nullopt;
    const auto text = file.find("text"), by = file.find("by"), date = file.find("date");
    if (text == file.end() || !text->is_string() || date == file.end() || !date->is_number()) return std::nullopt;
    Note found{text->get<std::string>(), std::nullopt, date->get<double>()};
    if (by != file.end()) {
        // A missing "by" is accepted, but one of another type, null included, rejects the whole
        // note.
        if (!by->is_string()) return std::nullopt;
        found.by = by->get<std::string>();
    }
    return found;
}

void save(const std::string& text, const std::string& mediaPath, const std::optional<std::string>& by) {
    const QString trimmed = QString::fromStdString(text).trimmed();
    if (trimmed.isEmpty()) return;
    // Milliseconds are divided as a double, so the fraction is kept: 978307201500 gives 1.5.
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - secondsFrom1970To2001;
    nlohmann::json file{{"text", firstCharacters(trimmed, longestNote).toStdString()}, {"date", now}};
    // The text has passed through QString, but this string goes in as given; the replace handler
    // used below keeps dump from throwing on invalid UTF-8.
    if (by) file["by"] = *by;
    (void)writeFileAtomically(folder() / noteName(mediaPath), file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace lumivane::MediaNotes
