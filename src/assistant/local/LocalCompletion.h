#pragma once

#include <QString>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/LocalRecipe.h"
#include "assistant/local/LocalNote.h"
#include "model/Clip.h"

namespace lumivane {

class EditorModel;

// Completing a recipe the language model read from a Local request with what the request's own words
// say: the settings the keyword readers find reliably replace the model's, the model's list of what it
// can't do loses what Local does handle, audio levelling is prepared when asked for, and the reading is
// logged. Main thread (it reads the editor's project and waveforms).
namespace localcompletion {

// A part of the model's "can't do" list is dropped when it holds one of the words of a table that applies
// (plain substring test on the lower-cased part).
inline constexpr std::string_view titleWords[] = {"title", "text", "caption", "heading", "name"};
inline constexpr std::string_view captionWords[] = {"caption", "subtitle"};
inline constexpr std::string_view levelWords[] = {"level",    "volume",   "loud",    "equaliz", "equalis", "normaliz",
                                                  "normalis", "balance",  "db",      "gain",    "audio"};
inline constexpr std::string_view soundWords[] = {"sound", "sfx", "effect", "whoosh"};
inline constexpr std::string_view speedWords[] = {"speed", "fast", "slow", "%"};

// Whether the lower-cased text holds one of the words.
bool containsAnyWord(std::span<const std::string_view> words, const std::string& text);
bool withoutLevelWords(const std::string& part);
bool withoutSpeedWords(const std::string& part);

// The "can't do" text split at every ",", empty parts dropped (before trimming), each part trimmed of
// spaces and tabs, the parts that `keep` refuses dropped, the rest joined with ", ".
std::string cleanedCannotDo(const std::string& cannotDo, const std::function<bool(const std::string& part)>& keep);

// The shortest decimal that reads back as the number, with a digit after the point: 0 "0.0", -3.25 "-3.25".
std::string shortestDecimal(double value);

// The audio clips levelling works on: the project's audio clips whose track is neither locked nor muted
// (a clip whose track is missing counts), in project order.
std::vector<Clip> levelledClips(const Project& project);
// One audio clip for the "MAGIC LEVELS " line: "<name>@<start> level <L> peak <P> gain <g> -> <target>",
// "?" for a clip without its library item, "none" for what can't be measured, "-" without a target.
std::string levelLogEntry(const Clip& clip, EditorModel& editor, const LocalRecipe& recipe);

}  // namespace localcompletion

// The completed recipe (see above), the request being its plain words. An every-clip request ("every
// shot", "all of my videos") asks for the whole library only while the timeline holds no media, or when
// its other words name the library; otherwise it means every shot of the edit. Under "--magic-local" it writes
// the "MAGIC LEVELS " line when it levels; under "--magic" or "--magic-local" the reading line
// MAGIC LOCAL "<text>" -> <summary or "no settings">[ | can't: <cannotDo>].
LocalRecipe completeLocalRecipe(LocalRecipe recipe, const QString& text, EditorModel& editor, const LocalLog& log);

}  // namespace lumivane
