#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/CaptionBlock.h"
#include "analysis/SceneTagStore.h"
#include "export/ExportQueue.h"
#include "model/Marker.h"
#include "model/Project.h"
#include "model/Result.h"
#include "model/Track.h"
#include "model/Uuid.h"

namespace lumivane {

// The small routines the tools rely on for particular jobs: snapping a frame rate, labelling sampled
// frames, finding a free track for a title or a solid, matching a caption block to a time, and turning
// lists of ids, paths and records into the values the tools answer with. Pure functions.
//
// Thread contract: any thread, except where the editor's objects are read (main thread).
struct MCPToolPieces {
    // A matching scene tag of a media file: its name and the times it was seen at.
    struct ShotTag {
        std::string name;
        std::vector<double> times;
    };
    // A stretch of speech that matches a search.
    struct SpeechMatch {
        double start = 0;
        double end = 0;
        std::string words;
    };
    // One best moment of a clip analysis.
    struct Moment {
        double start = 0;
        double end = 0;
        double score = 0;
        double faces = 0;
    };
    using TagMatcher = std::function<std::vector<ShotTag>(const std::string& word, const std::vector<ShotTag>& tags)>;

    // "set_sequence": none without a number; 30 when it is not above 1; else the nearest of the usual
    // rates (23.976 … 120), a tie keeping the smaller.
    static std::optional<double> setSequence(std::optional<double> fps);
    // "look_at_media": the sentence that hands a saved note back, or none without a note.
    static std::optional<std::string> savedNotesSentence(const std::optional<std::string>& note);
    // "set_grade": a one-item list of the "clip_id" text, used when "clip_ids" is not a list.
    static std::optional<std::vector<std::string>> singleClipList(const nlohmann::json& clipID);
    // "search_media": the words of the search text.
    static std::vector<std::string> searchWords(std::string_view text);
    // "search_media": for each word, the item's tags that match it, all together; by default a tag
    // matches a word it contains, ignoring case.
    static std::vector<ShotTag> searchMedia(const std::vector<std::string>& words,
                                            const std::optional<std::vector<ShotTag>>& tags,
                                            const TagMatcher& matching = nullptr);
    static nlohmann::json shotMatchesJSON(const std::vector<ShotTag>& tags);
    static nlohmann::json speechMatchesJSON(const std::vector<SpeechMatch>& matches);
    // "look_at_media": "%.1fs" for each time.
    static std::vector<std::string> frameLabels(const std::vector<double>& times);
    // "list_media": the names of a file's scene tags.
    static std::vector<std::string> tagNames(const SceneTags& tags);
    // "list_looks": the built-in looks' names, in menu order.
    static std::vector<std::string> lookNames();
    // "import_media": each path with a leading "~" made the home folder's.
    static std::vector<std::filesystem::path> importURLs(const std::vector<std::string>& paths,
                                                         const std::filesystem::path& home);
    static std::vector<std::string> importPaths(const std::vector<std::filesystem::path>& urls);
    static nlohmann::json momentsJSON(const std::vector<Moment>& moments);
    // "export_status": one object per queue item ("file", "status", and "progress" for the running one).
    static nlohmann::json exportItemsJSON(const std::vector<ExportQueue::Item>& items, double progress);
    // "delete_clips": each text as a clip id; the first that is not one fails "No clip with id <text>.".
    static Result<std::vector<Uuid>> clipIDs(const std::vector<std::string>& texts);
    // "add_title": the first of the tracks (those above V1) on which no clip overlaps the span.
    static std::optional<Track> addTitle(const std::vector<Track>& tracks, const Project& project, double start,
                                         double duration);
    // "add_solid": the first unlocked track (from V1 up) on which no clip overlaps the span.
    static std::optional<Track> addSolid(const std::vector<Track>& tracks, const Project& project, double start,
                                         double duration);
    // "set_marker": the marker whose id, in upper case, equals the text upper-cased.
    static std::optional<Marker> markerWithID(const std::vector<Marker>& markers, const std::string& id);
    // "set_title_style": the installed family named so, ignoring case and foundry tags, under its own
    // name without its tag.
    static std::optional<std::string> fontFamilyNamed(const std::vector<std::string>& families, const std::string& font);
    // "set_captions": the block with start <= at < end; and a near block taken within half a second.
    static std::optional<CaptionBlock> captionBlockAt(const std::vector<CaptionBlock>& blocks, double at);
    static std::optional<CaptionBlock> captionBlockNear(const std::optional<CaptionBlock>& nearest, double at);
    // "export": whether the timeline has a sound clip.
    static bool hasAudioClip(const Project& project);

    // Whether a clip on the track overlaps the span; clips that only touch do not.
    static bool trackIsFree(const Track& track, const Project& project, double start, double duration);
};

}  // namespace lumivane
