/*
 * Translates the recipe's choices to and from their texts and answers what a recipe asks for. Each
 * name table serves both directions, by index from case to text and by search from text to case.
 * summary writes the log text with those names, while the yes-or-no questions below it each test
 * their own list of fields.
 */
#include "assistant/LocalRecipe.h"

#include <cmath>

#include "model/NumberText.h"

namespace lumivane {

namespace {

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

// The position of the match becomes the enum value: "fast" is entry 2 of paceNames and so
// Pace::fast. The comparison is exact, so "Fast" gives none.
template <class Enum, std::size_t N>
std::optional<Enum> caseNamed(std::string_view text, const std::string_view (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == text) return static_cast<Enum>(i);
    return std::nullopt;
}

// The tables must follow the order of their enums, and a new case needs an entry at its own place:
// a swap would exchange meanings without an error, and a missing entry would be read past the end.
constexpr std::string_view paceNames[] = {"unchanged", "calm", "fast"};
constexpr std::string_view musicNames[] = {"unchanged", "off", "add"};
constexpr std::string_view frameNames[] = {"unchanged", "vertical", "horizontal", "square"};

}  // namespace

std::string_view paceName(LocalRecipe::Pace pace) { return paceNames[static_cast<int>(pace)]; }
std::string_view musicName(LocalRecipe::Music music) { return musicNames[static_cast<int>(music)]; }
std::string_view frameName(LocalRecipe::Frame frame) { return frameNames[static_cast<int>(frame)]; }

std::optional<LocalRecipe::Pace> paceNamed(std::string_view text) {
    return caseNamed<LocalRecipe::Pace>(text, paceNames);
}
std::optional<LocalRecipe::Music> musicNamed(std::string_view text) {
    return caseNamed<LocalRecipe::Music>(text, musicNames);
}
std::optional<LocalRecipe::Frame> frameNamed(std::string_view text) {
    return caseNamed<LocalRecipe::Frame>(text, frameNames);
}

const LocalRecipe& LocalRecipe::unchanged() {
    // Built on the first call, which C++ makes safe across threads, and alive until the program
    // ends, so callers may hold the reference.
    static const LocalRecipe recipe;
    return recipe;
}

std::string LocalRecipe::summary() const {
    std::vector<std::string> parts;
    // The fraction is dropped, not rounded: 42.9 reads "42s".
    if (seconds) parts.push_back(shortestText(std::trunc(*seconds)) + "s");
    if (pace != Pace::unchanged) parts.emplace_back(paceName(pace));
    if (look) parts.push_back(*look == "none" ? std::string("no look") : *look);
    if (music == Music::add) parts.emplace_back("music added");
    if (music == Music::off) parts.emplace_back("no music");
    if (frame != Frame::unchanged) parts.emplace_back(frameName(frame));
    if (speed) parts.push_back("speed \u00D7" + shortestText(*speed));
    if (shots) parts.push_back(std::to_string(*shots) + "+ shots");
    if (soundEffects) parts.emplace_back("sound effects");
    if (levelAudio) parts.emplace_back("audio levelled");
    // keepOnly and takeOut hold ids; the readable names for both come from mediaNames.
    if (!keepOnly.empty()) parts.push_back("only " + joined(mediaNames, ", "));
    if (!takeOut.empty()) parts.push_back(joined(mediaNames, ", ") + " out");
    return joined(parts, ", ");
}

// An empty title still counts as a request, since the test is whether title holds a value. Fields
// left out, such as cannotDo, asked and moments, don't make a recipe ask for something.
bool LocalRecipe::asksNothing() const {
    return !seconds && pace == Pace::unchanged && !look && music == Music::unchanged &&
           frame == Frame::unchanged && keepOnly.empty() && takeOut.empty() && !speed && !soundEffects &&
           !levelAudio && !title && !wholeLibrary && !shots;
}

bool LocalRecipe::levelsOnly() const {
    return levelAudio && !seconds && pace == Pace::unchanged && music == Music::unchanged &&
           frame == Frame::unchanged && keepOnly.empty() && takeOut.empty() && !speed && !soundEffects;
}

bool LocalRecipe::picksMedia() const { return !keepOnly.empty() || !takeOut.empty() || onlyAsked; }

}  // namespace lumivane
