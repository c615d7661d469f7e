/*
 * Merges the language model's reading of a request with what keyword readers find in its words.
 * completeLocalRecipe drives it: it overwrites recipe fields from the text, then runs
 * cleanedCannotDo once for each ability the request uses, each pass working on the list the last
 * one left. Levelling goes through prepareLevels, which takes the gains from the editor and notes
 * the items that got none. The reading is logged last, so the line shows the recipe as it is
 * returned.
 */
#include "assistant/local/LocalCompletion.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "assistant/LocalCaptions.h"
#include "assistant/LocalTitle.h"
#include "assistant/LocalWords.h"
#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "playback/LoudnessMeter.h"
#include "render/SoundSpans.h"

namespace lumivane {

namespace localcompletion {

bool containsAnyWord(std::span<const std::string_view> words, const std::string& text) {
    // Only the text is lowered, so a table word with a capital letter would never match.
    const std::string lower = localwords::lowered(QString::fromStdString(text)).toStdString();
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

bool withoutLevelWords(const std::string& part) { return !containsAnyWord(levelWords, part); }

bool withoutSpeedWords(const std::string& part) { return !containsAnyWord(speedWords, part); }

std::string cleanedCannotDo(const std::string& cannotDo, const std::function<bool(const std::string& part)>& keep) {
    std::string joined;
    bool first = true;
    std::size_t from = 0;
    // After the last comma, find gives npos, which min turns into the size; `from` then becomes
    // size + 1 and ends the loop. For "a,b" it goes 0, 2, 4.
    while (from <= cannotDo.size()) {
        const std::size_t comma = std::min(cannotDo.find(',', from), cannotDo.size());
        std::string part = cannotDo.substr(from, comma - from);
        from = comma + 1;
        if (part.empty()) continue;  // before trimming: a part of blanks stays, as an empty part
        const std::size_t start = part.find_first_not_of(" \t");
        part = start == std::string::npos ? std::string() : part.substr(start, part.find_last_not_of(" \t") - start + 1);
        if (!keep(part)) continue;
        // `first` is kept apart from joined.empty() because a blank part that is kept adds no text
        // but still counts: " ,b" gives ", b".
        joined += (first ? "" : ", ") + part;
        first = false;
    }
    return joined;
}

std::string shortestDecimal(double value) {
    char text[64];
    // Without a format or precision, to_chars writes the shortest text that reads back exactly. 64
    // characters hold any double in that form, so the error code isn't looked at.
    const auto end = std::to_chars(text, text + sizeof text, value);
    std::string written(text, end.ptr);
    // Whole numbers come out as bare digits: 12 becomes "12.0". A point, the "e" of an exponent
    // (1e+20) or the letters of "inf" and "nan" leave the text as written.
    if (written.find_first_of(".eni") == std::string::npos) written += ".0";
    return written;
}

std::vector<Clip> levelledClips(const Project& project) {
    std::vector<Clip> clips;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio) continue;
        const Track* t = track(project, c.trackID);
        if (t && (t->locked || t->muted)) continue;
        clips.push_back(c);
    }
    return clips;
}

std::string levelLogEntry(const Clip& clip, EditorModel& editor, const LocalRecipe& recipe) {
    const MediaAsset* item = asset(editor.project(), clip.assetID);
    const ClipPeaksLookup peaks = waveformPeaks(editor.media());
    const auto measured = [](std::optional<double> db) { return db ? fixedText(*db, 1) : std::string("none"); };
    const auto target = recipe.levelGains.find(clip.id);
    return (item ? item->name : std::string("?")) + "@" + fixedText(clip.start, 1) + " level " +
           measured(LoudnessMeter::clipLevel(clip, peaks)) + " peak " + measured(LoudnessMeter::clipPeak(clip, peaks)) +
           " gain " + shortestDecimal(clip.gainDB) + " -> " +
           (target == recipe.levelGains.end() ? std::string("-") : fixedText(target->second, 1));
}

}  // namespace localcompletion

using namespace localcompletion;

namespace {

// Levelling: the gains that bring the audio clips to one level, and the names of those without sound.
void prepareLevels(LocalRecipe& recipe, EditorModel& editor, const LocalLog& log) {
    recipe.levelAudio = true;
    const std::vector<Clip> clips = levelledClips(editor.project());
    recipe.levelGains = editor.levelGains(clips, true);
    // A clip for which the editor gave no gain counts as silent. The set keeps each item name once
    // and sorted, however many clips use it; clips without a library item add nothing.
    std::set<std::string> silent;
    for (const Clip& c : clips)
        if (!recipe.levelGains.contains(c.id))
            if (const MediaAsset* item = asset(editor.project(), c.assetID)) silent.insert(item->name);
    recipe.levelSilent.assign(silent.begin(), silent.end());
    // Returns before the entries are built, since each one measures the level and peak of its
    // clip.
    if (!log.given("--magic-local")) return;
    std::string line = "MAGIC LEVELS ";
    for (std::size_t k = 0; k < clips.size(); ++k)
        line += (k ? "; " : "") + levelLogEntry(clips[k], editor, recipe);
    log.write(line + "\n");
}

// Media used by picture clips of the timeline: what an improvement of the edit would work on.
bool hasTimelineMedia(const Project& project) {
    return project.clips.find([](const Clip& c) {
        return (c.kind == ClipKind::video || c.kind == ClipKind::image) && c.assetID.has_value();
    }) != nullptr;
}

}  // namespace

LocalRecipe completeLocalRecipe(LocalRecipe recipe, const QString& text, EditorModel& editor, const LocalLog& log) {
    // These fields are replaced even when a reader finds nothing, so a value the model gave for
    // one of them never survives.
    recipe.speed = localwords::requestedSpeed(text);
    recipe.soundEffects = localwords::asksForSoundEffects(text);
    recipe.askedJudgement = localwords::asksQuestion(text);
    const std::optional<QString> title = localwords::requestedTitle(text);
    recipe.title = title ? std::optional<std::string>(title->toStdString()) : std::nullopt;
    recipe.titleAtEnd = asksTitleAtEnd(text);
    recipe.wholeLibrary = localwords::wantsWholeLibrary(text);
    recipe.shots = localwords::requestedShotCount(text);
    recipe.every = localwords::asksForEveryClip(text);
    // With media on the timeline "every shot" is every shot of that edit ("Give every shot the Film
    // print look."): the whole library only when the rest of the request names it.
    if (recipe.every)
        recipe.wholeLibrary = !hasTimelineMedia(editor.project()) ||
                              localwords::wantsWholeLibrary(localwords::withoutEveryClipPhrases(text));

    // The returned test holds a view of the word table, not a copy. That works because the tables
    // are constants that live as long as the program.
    const auto without = [](std::span<const std::string_view> words) {
        return [words](const std::string& part) { return !containsAnyWord(words, part); };
    };
    // A part is dropped only when the request really asks for that thing: with a title found,
    // "titles, color, music" becomes "color, music"; without one the list stays whole.
    if (recipe.title) recipe.cannotDo = cleanedCannotDo(recipe.cannotDo, without(titleWords));
    if (asksForCaptions(text)) recipe.cannotDo = cleanedCannotDo(recipe.cannotDo, without(captionWords));
    // Without such words the recipe keeps the levelling fields it came in with, and no gains are
    // worked out.
    if (localwords::asksToLevelAudio(text)) {
        prepareLevels(recipe, editor, log);
        recipe.cannotDo = cleanedCannotDo(recipe.cannotDo, withoutLevelWords);
    }
    if (recipe.soundEffects) recipe.cannotDo = cleanedCannotDo(recipe.cannotDo, without(soundWords));
    if (recipe.speed) recipe.cannotDo = cleanedCannotDo(recipe.cannotDo, withoutSpeedWords);
    recipe.onlyAsked = !localwords::asksToImprove(text);

    if (log.given("--magic") || log.given("--magic-local")) {
        const std::string summary = recipe.summary();
        std::string line = "MAGIC LOCAL \"" + text.toStdString() + "\" -> " + (summary.empty() ? "no settings" : summary);
        if (!recipe.cannotDo.empty()) line += " | can't: " + recipe.cannotDo;
        log.write(line + "\n");
    }
    return recipe;
}

}  // namespace lumivane
