/*
 * Supplies the small steps behind an improvement: wording the reply, finding and describing level
 * changes, picking the commonest look and changing a project in place. The main pass gives
 * levelEdits the target gains, then hands its edits to levelSummary for the report. looksInUse
 * feeds mostCommonLook, while removeLook and setFrameSize run inside edits. No state is kept
 * between calls.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "assistant/LocalImprover.h"
#include "model/Retime.h"

namespace lumivane {

std::string LocalImprover::capitalised(std::string sentence) {
    // toupper is undefined for negative values, which a non-ASCII first byte gives where char is
    // signed, hence the inner cast.
    if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

std::string LocalImprover::replyLine(const std::optional<Outcome>& outcome) {
    if (!outcome) return nothingToChange;
    if (outcome->message) return *outcome->message;
    if (outcome->focused) return capitalised(outcome->summary) + ".";
    return "Improved your edit: " + outcome->summary + ".";
}

std::vector<MagicEdit> LocalImprover::levelEdits(const Project& project, const LocalRecipe& recipe) {
    std::vector<MagicEdit> edits;
    if (recipe.levelGains.empty()) return edits;
    for (const Clip& clip : project.clips) {
        auto target = recipe.levelGains.find(clip.id);
        // A gain within 0.05 dB of its target is left alone, so -6.03 against -6 makes no edit.
        // The negated test also skips a difference that is not a number.
        if (target == recipe.levelGains.end() || !(std::abs(clip.gainDB - target->second) > 0.05)) continue;
        edits.push_back(MagicEdit::gain(clip.id, clip.gainDB, target->second));
    }
    return edits;
}

std::string LocalImprover::levelSummary(const std::vector<MagicEdit>& edits, const LocalRecipe& recipe) {
    std::size_t count = 0;
    // Look edits may share this list, so its size could overstate how many clips were levelled.
    for (const MagicEdit& edit : edits)
        if (std::holds_alternative<MagicEdit::Gain>(edit.value())) ++count;
    std::string phrase =
        "set " + std::to_string(count) + " audio clip" + (count == 1 ? "" : "s") + " to the same level";
    if (recipe.levelSilent.empty()) return phrase;
    const bool one = recipe.levelSilent.size() == 1;
    std::string names;
    for (const std::string& name : recipe.levelSilent) names += (names.empty() ? "" : ", ") + name;
    return phrase + " (" + names + " " + (one ? "has" : "have") + " no sound, so " + (one ? "it was" : "they were") +
           " left as " + (one ? "it is" : "they are") + ")";
}

std::vector<std::string> LocalImprover::looksInUse(const std::vector<Clip>& clips) {
    std::vector<std::string> names;
    for (const Clip& clip : clips)
        if (clip.grade && clip.grade->look) names.push_back(*clip.grade->look);
    return names;
}

std::optional<std::pair<std::string, int>> LocalImprover::mostCommonLook(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, int>> counts;  // in the order first met
    for (const std::string& name : names) {
        auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
        if (found == counts.end()) counts.emplace_back(name, 1);
        else ++found->second;
    }
    std::optional<std::pair<std::string, int>> most;
    // Strictly greater keeps the earlier look on a tie: warm, cool, cool, warm counts two each,
    // and warm wins.
    for (const auto& c : counts)
        if (!most || c.second > most->second) most = c;
    return most;
}

void LocalImprover::removeLook(Project& project, const Uuid& id) {
    Clip* clip = project.clips.editFirst([&](const Clip& c) { return c.id == id; });
    if (!clip) return;
    ColorGrade grade = clip->grade.value_or(ColorGrade{});
    grade.look.reset();
    // A grade that held nothing but the look is dropped whole, so the clip counts as ungraded
    // afterwards.
    if (grade.isIdentity()) clip->grade.reset();
    else clip->grade = grade;
}

void LocalImprover::setFrameSize(Project& project, std::int64_t width, std::int64_t height) {
    project.width = width;
    project.height = height;
    project.settingsLocked = true;
}

void LocalImprover::setSpeedTo(Project& project, const UuidSet& clips, double speed) {
    setSpeedClamped(project, clips, true, speed);
}

}  // namespace lumivane
