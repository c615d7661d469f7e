/*
 * Feeds made-up media, tags and footage analysis to the planner and the tag search, then compares
 * the answers with fixed expectations. Measuring, judging and printing are separate steps joined
 * by plain result structs, so a failing line can still show the shots or names that were found.
 * The dog's id keys both its wanted moments and its tags, so each measurement must use one and the
 * same dog asset throughout.
 */
#include "selfcheck/groups/ShowingMomentsGroup.h"

#include <unordered_map>

#include "assistant/AutoPlanner.h"
#include "assistant/LocalBrain.h"
#include "assistant/LocalRecipe.h"
#include "assistant/LocalTags.h"
#include "model/Date.h"
#include "model/Project.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace {

using TagTable = std::unordered_map<Uuid, SceneTags>;

SceneTags tagsNamed(const std::vector<std::string>& names) {
    SceneTags tags;
    for (const std::string& name : names) tags.tags.push_back(makeSceneTag(name));
    return tags;
}

// The project is empty and the dog is the one media offered. Apart from the time of the call, the
// recipe is the only thing that differs between two calls.
std::optional<EditDecision> planTwoSecondsOf(const MediaAsset& dog, const LocalRecipe& recipe) {
    return AutoPlanner::plan(Project{}, {AutoPlanner::Media{dog, momentsDogAnalysis()}}, std::nullopt,
                             Date::now().sinceReferenceDate, recipe);
}

}  // namespace

MediaAsset momentsDogAsset() { return fakeSilentVideoAsset("dog", 12); }

ClipAnalysis momentsDogAnalysis() {
    ClipAnalysis analysis;
    // Must agree with the 12 s asset; 24 samples 0.5 s apart start at 0 and reach 11.5 s.
    analysis.endSecond = 12;
    analysis.samples = fakeAnalysisSamples(0, 24);
    return analysis;
}

MomentsMeasurements measureMoments(const MediaAsset& dog) {
    LocalRecipe recipe;
    recipe.seconds = 2;
    MomentsMeasurements measured;
    measured.plain = planTwoSecondsOf(dog, recipe);
    // Set only after the plain plan is made, because both plans share this recipe. 9.0 is the
    // middle of the 8 to 10 s span that momentsPass looks at.
    recipe.moments = {{dog.id, {9.0}}};
    measured.wanted = planTwoSecondsOf(dog, recipe);
    return measured;
}

ShowingMeasurements measureShowing(const MediaAsset& dog) {
    const MediaAsset party = fakeSilentVideoAsset("party", 6);
    TagTable table{{dog.id, tagsNamed({"child", "eating", "food"})}, {party.id, tagsNamed({"people", "cake"})}};

    ShowingMeasurements measured;
    // Party is listed ahead of the dog, so merely returning the first media would not pass.
    measured.found = assetNames(
        localtags::findTaggedMediaInTags(LocalBrain::contentWords("show little girl eating"), {party, dog}, table));

    // Beach joins the table after the first search, so it cannot affect found. In the second
    // search it comes first, and its "child" tag at 0.41 must still not be enough to match "girl".
    const MediaAsset beach = fakeSilentVideoAsset("beach", 6);
    SceneTags beachTags = tagsNamed({"people"});
    beachTags.tags.push_back(SceneTags::Tag{"child", 0.41, {1.0}});
    table.emplace(beach.id, beachTags);
    // Holds the table by reference and gives nothing for media without an entry.
    const localtags::TagLookup lookup = [&table](const MediaAsset& asset, std::size_t) -> std::optional<SceneTags> {
        const auto entry = table.find(asset.id);
        if (entry == table.end()) return std::nullopt;
        return entry->second;
    };
    measured.girl = assetNames(
        localtags::findTaggedMedia(LocalBrain::contentWords("add the little girl"), {beach, party, dog}, lookup));

    // "little" is not among the words passed in, so it has to be picked up from the request, while
    // "show" has to be left out.
    measured.phrase = localtags::taggedSubjectPhrase("show little girl eating", {"girl", "eating"});
    return measured;
}

bool momentsPass(const MomentsMeasurements& measured) {
    // Both plans must exist before their shots are read. A missing plain plan fails, though it has
    // no shot over 8 to 10 s either.
    return measured.plain && !hasShotOverEightToTen(measured.plain->shots) && measured.wanted &&
           hasShotOverEightToTen(measured.wanted->shots);
}

bool showingPass(const ShowingMeasurements& measured) {
    const std::vector<std::string> dogOnly{"dog"};
    // Whole lists are compared, so an extra or repeated name fails as well.
    return measured.girl == dogOnly && measured.found == dogOnly && measured.phrase == "little girl eating";
}

std::string showingLine(const ShowingMeasurements& measured) {
    // The phrase is judged but not printed: FAIL with the dog alone in both lists means the phrase
    // was wrong.
    return "SHOWING " + ReportText::verdict(showingPass(measured)) + " " + ReportText::quoted(measured.found) +
           " girl=" + ReportText::quoted(measured.girl);
}

std::string momentsLine(const MomentsMeasurements& measured) {
    return "MOMENTS " + ReportText::verdict(momentsPass(measured)) + " plain=" + decisionShotsText(measured.plain) +
           " wanted=" + decisionShotsText(measured.wanted);
}

bool runShowingMomentsGroup(SelfTestRun& run) {
    const MediaAsset dog = momentsDogAsset();
    const MomentsMeasurements moments = measureMoments(dog);
    const ShowingMeasurements showing = measureShowing(dog);
    run.log(showingLine(showing));
    run.log(momentsLine(moments));
    // Joined only after both lines are written, so a SHOWING failure does not hide the MOMENTS
    // line.
    return showingPass(showing) && momentsPass(moments);
}

}  // namespace lumivane
