#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SceneTags.h"
#include "assistant/MagicMention.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// Two groups on how requests find things by name. Both build their values in memory, never touch the
// run's media store, project or files, await nothing and write one line each.
//
// SEARCH WORDS: everyday words must find media by the scene keywords stored for it (through the synonym
// table and word stems), unrelated words must not, and per-frame keywords must fold into the tag list
// with their times.
//
// MARKER MENTIONS: marker labels, "@" mentions of markers by name, by "marker:" label and in any letter
// case, no mention from an "@" inside a word, marker mentions replaced by their times, a Local title
// placed at a marker, and a media file that wins the bare mention over a marker of the same name.

// One search probe: the word searched (prefix matching off) against the scene tags of one tag named
// `tag`, and whether it must match. `value` names the line's value the probe counts for.
struct SearchProbe {
    const char* value;
    const char* word;
    const char* tag;
    bool match;
};
// The 18 probes, in the order they run.
const std::vector<SearchProbe>& searchProbes();

// One tag per name, in order (confidence 0.9, seen at 1.0 s).
std::vector<SceneTags::Tag> makeSceneTags(const std::vector<std::string>& names);
// The first tag named exactly "car"; none without one.
std::optional<SceneTags::Tag> carTag(const std::vector<SceneTags::Tag>& tags);

// "people" with the frames (1.5 s: "car", "laughing") and (3.0 s: "car") folded in; then "car" must have
// been seen at exactly [1.5, 3.0], and "vehicle" and then "laughter" must match.
bool describedByFrames();

struct SearchWordsMeasurements {
    bool ride = false;
    bool vehicle = false;
    bool feelings = false;
    bool described = false;
    bool everyday = false;
    bool unchanged = false;
    std::size_t labels = 0;  // entries of the synonym table
};

// Runs the probes (a value's first wrong answer ends it) and the fold.
SearchWordsMeasurements measureSearchWords();

// All six values true and at least 101 synonym entries.
bool searchWordsPass(const SearchWordsMeasurements& measured);
// "SEARCH WORDS OK ride=true vehicle=true feelings=true described=true everyday=true unchanged=true
// labels=125".
std::string searchWordsLine(const SearchWordsMeasurements& measured);

// Writes the line and records the result.
void runSearchWordsGroup(SelfTestRun& run);

// The marker project: a default project with one 30 s video clip without media on the first video
// track, and the markers 12.4 s "Jump" (yellow), 20 s unnamed (green), 25 s "Big drop" (yellow); and
// the Jump media, a 5 s silent video "Jump" that is not in the project.
struct MarkerFixture {
    Project project;
    MediaAsset jump;
};
MarkerFixture markerFixture();

std::vector<std::string> labelNames(const std::vector<MagicMention::MarkerLabel>& labels);
// The text parsed with the project's media, no clip labels and its marker labels holds a marker mention.
bool mentionsMarker(const QString& text, const Project& project);
bool isMediaMention(const MagicMention& mention);
// Where the title lands: the Local title plan of the request (marker mentions replaced by their times)
// applied to a copy of its base, and the start of its first text clip; -1 without a plan or a text clip.
double titleStartFor(const QString& request, const Project& project);

struct MarkerMentionsMeasurements {
    bool labels = false;
    bool found = false;
    bool span = false;
    std::string spanText;  // the replaced text, printed whatever span is
    bool title = false;
    double titleStart = -1;
    bool fileWins = false;
};

MarkerMentionsMeasurements measureMarkerMentions(const MarkerFixture& fixture);

bool markerMentionsPass(const MarkerMentionsMeasurements& measured);
// "MARKER MENTIONS OK labels=true found=true span=true (slow-mo from 0:12.4 to 0:20) title=true at 25.0
// fileWins=true".
std::string markerMentionsLine(const MarkerMentionsMeasurements& measured);

// Writes the line and records the result.
void runMarkerMentionsGroup(SelfTestRun& run);

}  // namespace lumivane
