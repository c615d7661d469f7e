/*
 * Turns tool arguments into model values, and model values into the JSON and text that tools
 * answer with. The functions keep no state and change no project; they work on what is passed in
 * and return a new value. Searches report finding nothing as nullopt, while clipIDs returns an
 * error with a message for the client. Despite their names, addTitle and addSolid only choose a
 * track, both through trackIsFree, and setSequence only settles a frame rate.
 */
#include "agents/MCPToolPieces.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "agents/LaunchText.h"
#include "model/GradeRecipe.h"
#include "model/NumberText.h"
#include "model/Utf8.h"
#include "render/FontFamilies.h"

namespace lumivane {

namespace {

// The scale sets the decimals kept: with 1000, 1.23456 becomes 1235 and then 1.235. This keeps
// long floating-point tails out of the JSON.
double rounded(double value, double scale) { return std::round(value * scale) / scale; }

// Goes through QString so that letters beyond ASCII are folded too, and "É" matches "é".
std::string lowercased(std::string text) {
    return QString::fromStdString(text).toLower().toStdString();
}

}  // namespace

// Snaps a requested rate to the nearest supported one. Nullopt means no rate was given, which is
// different from a bad one.
std::optional<double> MCPToolPieces::setSequence(std::optional<double> fps) {
    if (!fps) return std::nullopt;
    // Written as a negated comparison so that NaN lands here as well, along with zero, negative
    // values and 1 itself.
    if (!(*fps > 1)) return 30.0;
    static constexpr std::array<double, 11> rates{23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88, 120};
    double best = rates[0];
    // Only a strictly smaller distance replaces the best, so a tie keeps the lower rate: 40 is 10
    // away from both 30 and 50 and gives 30. Anything above 120 ends at 120.
    for (const double rate : rates)
        if (std::abs(rate - *fps) < std::abs(best - *fps)) best = rate;
    return best;
}

std::optional<std::string> MCPToolPieces::savedNotesSentence(const std::optional<std::string>& note) {
    if (!note) return std::nullopt;
    // The leading space lets the sentence be appended directly to another one.
    return " Its saved notes: " + *note + " Update them with note_media if you see more.";
}

// Lets a single clip id go through code that takes a list. A missing or non-string value gives
// nullopt, not an empty list.
std::optional<std::vector<std::string>> MCPToolPieces::singleClipList(const nlohmann::json& clipID) {
    if (!clipID.is_string()) return std::nullopt;
    return std::vector<std::string>{clipID.get<std::string>()};
}

std::vector<std::string> MCPToolPieces::searchWords(std::string_view text) {
    std::vector<std::string> words;
    // Empty pieces, as left by two spaces in a row, are dropped. In searchMedia's substring test
    // an empty word would match every tag.
    for (const auto word : LaunchText::split(text, ' '))
        if (!word.empty()) words.emplace_back(word);
    return words;
}

// The words are alternatives: a tag matching any one of them is found. Results come in word order,
// and a tag that matches two words is listed twice, as "Sunset" is for "sun" and "set". Absent
// tags give an empty result.
std::vector<MCPToolPieces::ShotTag> MCPToolPieces::searchMedia(const std::vector<std::string>& words,
                                                               const std::optional<std::vector<ShotTag>>& tags,
                                                               const TagMatcher& matching) {
    std::vector<ShotTag> found;
    if (!tags) return found;
    for (const auto& word : words) {
        // A given matcher replaces the name test completely. Without one, a word matches anywhere
        // inside a tag name regardless of case, so "car" also finds "Cartoon".
        if (matching) {
            const auto matched = matching(word, *tags);
            found.insert(found.end(), matched.begin(), matched.end());
            continue;
        }
        const std::string lower = lowercased(word);
        for (const auto& tag : *tags)
            if (lowercased(tag.name).find(lower) != std::string::npos) found.push_back(tag);
    }
    return found;
}

nlohmann::json MCPToolPieces::shotMatchesJSON(const std::vector<ShotTag>& tags) {
    auto out = nlohmann::json::array();
    for (const auto& tag : tags) {
        auto times = nlohmann::json::array();
        // Three decimals keep the times exact to the millisecond.
        for (const double time : tag.times) times.push_back(rounded(time, 1000));
        out.push_back({{"tag", tag.name}, {"times", times}});
    }
    return out;
}

nlohmann::json MCPToolPieces::speechMatchesJSON(const std::vector<SpeechMatch>& matches) {
    auto out = nlohmann::json::array();
    for (const auto& match : matches)
        out.push_back({{"start", rounded(match.start, 1000)}, {"end", rounded(match.end, 1000)}, {"words", match.words}});
    return out;
}

std::vector<std::string> MCPToolPieces::frameLabels(const std::vector<double>& times) {
    std::vector<std::string> labels;
    for (const double time : times) labels.push_back(fixedText(time, 1) + "s");
    return labels;
}

std::vector<std::string> MCPToolPieces::tagNames(const SceneTags& tags) {
    std::vector<std::string> names;
    for (const auto& tag : tags.tags) names.push_back(tag.name);
    return names;
}

std::vector<std::string> MCPToolPieces::lookNames() {
    std::vector<std::string> names;
    for (const auto& look : builtInLooks()) names.emplace_back(look.name);
    return names;
}

// Expands the home shorthand, which a shell would normally do but which arrives here as plain
// text. With home at /home/me, "~/clips/a.mov" becomes /home/me/clips/a.mov. Other paths pass
// through as they are, including relative ones and the "~name" form.
std::vector<std::filesystem::path> MCPToolPieces::importURLs(const std::vector<std::string>& paths,
                                                             const std::filesystem::path& home) {
    std::vector<std::filesystem::path> urls;
    for (const auto& path : paths) {
        if (path == "~")
            urls.push_back(home);
        else if (path.starts_with("~/"))
            urls.push_back(home / path.substr(2));
        else
            urls.emplace_back(path);
    }
    return urls;
}

std::vector<std::string> MCPToolPieces::importPaths(const std::vector<std::filesystem::path>& urls) {
    std::vector<std::string> paths;
    for (const auto& url : urls) paths.push_back(url.string());
    return paths;
}

nlohmann::json MCPToolPieces::momentsJSON(const std::vector<Moment>& moments) {
    auto out = nlohmann::json::array();
    for (const auto& m : moments)
        out.push_back({{"start", rounded(m.start, 1000)},
                       {"end", rounded(m.end, 1000)},
                       {"score", rounded(m.score, 1000)},
                       {"faces", rounded(m.faces, 1000)}});
    return out;
}

// The progress is one value for the whole queue, so it is attached only to an entry that is
// running. A failed entry carries its message inside the status text.
nlohmann::json MCPToolPieces::exportItemsJSON(const std::vector<ExportQueue::Item>& items, double progress) {
    using Kind = ExportQueue::Status::Kind;
    auto out = nlohmann::json::array();
    for (const auto& item : items) {
        std::string status;
        switch (item.status.kind) {
        case Kind::waiting: status = "waiting"; break;
        case Kind::running: status = "running"; break;
        case Kind::done: status = "done"; break;
        case Kind::cancelled: status = "cancelled"; break;
        case Kind::failed: status = "failed: " + item.status.message; break;
        }
        nlohmann::json entry{{"file", item.url.string()}, {"status", status}};
        // Two decimals make whole percents: 0.4567 is given as 0.46.
        if (item.status.kind == Kind::running) entry["progress"] = rounded(progress, 100);
        out.push_back(std::move(entry));
    }
    return out;
}

// All or nothing: the first text that isn't an id ends the conversion with an error quoting it.
// Only the form is checked, not whether the project has such a clip. Order and duplicates are
// kept.
Result<std::vector<Uuid>> MCPToolPieces::clipIDs(const std::vector<std::string>& texts) {
    std::vector<Uuid> ids;
    for (const auto& text : texts) {
        const auto id = Uuid::parse(text);
        if (!id) return makeError(ErrorKind::notFound, "No clip with id " + quotedExcerpt(text) + ".");
        ids.push_back(*id);
    }
    return ids;
}

bool MCPToolPieces::trackIsFree(const Track& track, const Project& project, double start, double duration) {
    const double end = start + duration;
    return std::none_of(project.clips.begin(), project.clips.end(), [&](const Clip& c) {
        // Spans are half-open, so clips may touch. Against a clip from 2 to 5, a start at 5 is
        // free because 5 < 5 is false, while a start at 4.9 overlaps.
        return c.trackID == track.id && c.start < end && start < c.start + c.duration;
    });
}

// The order of the given tracks is the order of preference, as the first one free for the whole
// span wins. Nullopt means none has room.
std::optional<Track> MCPToolPieces::addTitle(const std::vector<Track>& tracks, const Project& project, double start,
                                             double duration) {
    for (const auto& track : tracks)
        if (trackIsFree(track, project, start, duration)) return track;
    return std::nullopt;
}

std::optional<Track> MCPToolPieces::addSolid(const std::vector<Track>& tracks, const Project& project, double start,
                                             double duration) {
    // A locked track is passed over even when it is empty.
    for (const auto& track : tracks)
        if (!track.locked && trackIsFree(track, project, start, duration)) return track;
    return std::nullopt;
}

std::optional<Marker> MCPToolPieces::markerWithID(const std::vector<Marker>& markers, const std::string& id) {
    // Only the wanted id is raised to upper case, so the comparison relies on string() giving
    // upper-case letters. An id typed in lower case is then found too.
    const std::string wanted = QString::fromStdString(id).toUpper().toStdString();
    for (const auto& marker : markers)
        if (marker.id.string() == wanted) return marker;
    return std::nullopt;
}

std::optional<std::string> MCPToolPieces::fontFamilyNamed(const std::vector<std::string>& families,
                                                         const std::string& font) {
    const QString wanted = untaggedFamily(QString::fromStdString(font));
    // Both names lose their tag and case is ignored. The answer uses the list's spelling, not the
    // caller's, so "georgia" comes back as "Georgia" if the list has it that way.
    for (const auto& family : families)
        if (untaggedFamily(QString::fromStdString(family)).compare(wanted, Qt::CaseInsensitive) == 0)
            return untaggedFamily(QString::fromStdString(family)).toStdString();
    return std::nullopt;
}

std::optional<CaptionBlock> MCPToolPieces::captionBlockAt(const std::vector<CaptionBlock>& blocks, double at) {
    for (const auto& block : blocks)
        if (block.start <= at && at < block.end) return block;
    return std::nullopt;
}

std::optional<CaptionBlock> MCPToolPieces::captionBlockNear(const std::optional<CaptionBlock>& nearest, double at) {
    // Allows half a second of slack on either side: a block from 2 to 4 accepts times from 1.5 up
    // to, but not including, 4.5. The caller has already picked the nearest block; this only
    // decides whether it is near enough.
    if (nearest && nearest->start - 0.5 <= at && at < nearest->end + 0.5) return nearest;
    return std::nullopt;
}

bool MCPToolPieces::hasAudioClip(const Project& project) {
    // Looks at the clip's kind alone, so a video clip doesn't count, even if its file has sound.
    return std::any_of(project.clips.begin(), project.clips.end(),
                       [](const Clip& c) { return c.kind == ClipKind::audio; });
}

}  // namespace lumivane
