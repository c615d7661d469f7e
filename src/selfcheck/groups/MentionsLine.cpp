/*
 * Builds a small talking project and a fake music montage, runs the pause, ramp, speech, tag and
 * shot-count helpers on them, and joins the outcome with the mention results into one verdict and
 * one line. Plans are applied to copies, and the judges look at the clips that come out, not at
 * the plan. The line repeats the texts the planners answered with, so that a failure can be told
 * from the report alone.
 */
#include "selfcheck/groups/MentionsLine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "analysis/CaptionBlocks.h"
#include "analysis/SceneTags.h"
#include "analysis/Transcript.h"
#include "assistant/AutoPlanner.h"
#include "assistant/LocalPauses.h"
#include "assistant/LocalRamp.h"
#include "assistant/LocalWords.h"
#include "model/Date.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/RippleTrim.h"

namespace lumivane {

namespace {

// An absent value is within nothing, so a probe that found no clip fails its check.
bool within(std::optional<double> value, double target, double tolerance) {
    return value && std::abs(*value - target) < tolerance;
}

// Two sentences of 1 s each, at 1.0-2.0 and 5.0-6.0, with 3 s of silence between them; the
// expected numbers of the pause and speech checks come from these times.
std::vector<Transcript::Word> spokenWords() {
    return {{1.0, 1.4, "Welcome"}, {1.4, 2.0, "back."}, {5.0, 5.5, "It's"}, {5.5, 6.0, "raining."}};
}

// A 10 s talk as a linked pair, clip1 the picture on V1 and clip2 the sound on A1, then clip3 on
// V1 from 10 to 13 s, which has no sound clip.
struct TalkingProject {
    Project project;
    MediaAsset talk;
    Uuid v1, a1, clip1, clip2, clip3;
};

TalkingProject talkingProject(const MediaAsset& a) {
    TalkingProject t;
    t.talk = fakeSilentVideoAsset("talk", 10);
    // Must be set before the asset is copied into the project on the next line, or the project's
    // copy would lack sound.
    t.talk.hasAudio = true;
    t.project.assets = {t.talk};
    t.v1 = t.project.videoTracks[0].id;
    t.a1 = t.project.audioTracks[0].id;
    const Uuid link = Uuid::random();
    Clip picture = selfTestClip(ClipKind::video, t.v1, t.talk.id, 0, 10);
    Clip sound = selfTestClip(ClipKind::audio, t.a1, t.talk.id, 0, 10);
    picture.linkID = link;
    sound.linkID = link;
    Clip other = selfTestClip(ClipKind::video, t.v1, a.id, 10, 3);
    other.linkID = Uuid::random();
    t.clip1 = picture.id;
    t.clip2 = sound.id;
    t.clip3 = other.id;
    t.project.clips = {picture, sound, other};
    return t;
}

Project played(const Project& project, const std::optional<MagicPlan>& plan) { return withPlanApplied(project, plan); }

// Returns a copy, so the result does not depend on how long the project lives.
std::optional<Clip> clipIn(const Project& project, const Uuid& id) {
    const Clip* found = clip(project, id);
    return found ? std::optional<Clip>(*found) : std::nullopt;
}

std::vector<Clip> onTrack(const Project& project, const Uuid& track) {
    std::vector<Clip> clips;
    for (const Clip& c : project.clips)
        if (c.trackID == track) clips.push_back(c);
    return clipsByStart(clips);
}

bool pauseCutHolds(const TalkingProject& t, const LocalPointed::Outcome& outcome) {
    // The plan is applied to the base it carries; the original project stands in only when there
    // is no plan.
    const Project cut = played(outcome.plan ? outcome.plan->base : t.project, outcome.plan);
    const std::vector<Clip> v1 = onTrack(cut, t.v1);
    const Clip* third = clip(t.project, t.clip3);
    // Each sentence keeps its 1 s of words plus 0.32 s of margin, which makes 1.32 s. The second
    // piece starts 0.12 s ahead of the word at 5.0, so at 4.88 in the source, and two pieces put
    // the third clip at 2.64.
    if (v1.size() != 3 || !(std::abs(v1[0].start) < 1e-6 && std::abs(v1[0].duration - 1.32) < 1e-6)) return false;
    if (!(std::abs(v1[1].sourceStart - 4.88) < 1e-6)) return false;
    if (!(std::abs(v1[2].start - 2.64) < 1e-6 && third && v1[2].assetID && v1[2].assetID == third->assetID)) return false;
    const std::vector<Clip> a1 = onTrack(cut, t.a1);
    // The sound has to be cut exactly like the picture, or the speech would drift from the lips.
    // A1 has one clip fewer because clip3 has no sound there.
    if (a1.size() != 2 || !sameClipTiming(a1, v1)) return false;
    return isLocalPausesRequest("cut out all the dead space") && !isLocalPausesRequest("make it fast");
}

// r1 is the ramp at the playhead: clip1 slows to 0.3 at 5 s and its linked sound ramps with it. r2
// is the ramp into the cuts: clip1 ends at about speed 4, clip3 starts at 4 and is back to 1 in
// its middle. "make it slow motion" asks for an even speed and must not count as a ramp.
bool rampHolds(const TalkingProject& t, const Project& r1, const Project& r2) {
    if (!(isLocalRampRequest("add a speed ramp") && isLocalRampRequest("slow-mo moment please") &&
          !isLocalRampRequest("make it slow motion")))
        return false;
    const std::optional<Clip> one = clipIn(r1, t.clip1);
    if (!one || !one->hasRamp() || !(std::abs(one->speed - 0.3) < 1e-9)) return false;
    const std::optional<Clip> sound = clipIn(r1, t.clip2);
    if (!sound || !sound->hasRamp()) return false;
    if (!within(speedFiveSecondsIn(one), 0.3, 1e-6)) return false;
    const std::optional<Clip> before = clipIn(r2, t.clip1), after = clipIn(r2, t.clip3);
    return before && within(clipEndSpeed(*before), 4, 0.05) && within(speedAtSourceStart(after), 4, 1e-6) && after &&
           within(clipMiddleSpeed(*after), 1, 1e-6);
}

}  // namespace

bool speechChecksHold() {
    const std::vector<Transcript::Word> words = spokenWords();
    // The 3 s of silence exceed the 0.45 s allowed, so the four words merge into two ranges.
    if (mergeTimeRanges(words, 0.45).size() != 2) return false;
    if (phraseTexts(sentenceLines(words, 0.8)) != std::vector<std::string>{"Welcome back.", "It's raining."}) return false;
    // Case does not matter, but the order of the words does.
    if (!Transcript::containsPhrase("it's RAINING", false, words) || Transcript::containsPhrase("raining it's", false, words))
        return false;
    const std::optional<Transcript::Snippet> rai = Transcript::findPhrase("rai", true, words);
    if (!rai || rai->before != "Welcome back. It's" || rai->match != "raining.") return false;
    // With the flag set the last word may be unfinished, so "rai" finds "raining."; without it
    // whole words are needed. "welc raining" fails even then, as its unfinished word is not the
    // last and the two words are not neighbours.
    return Transcript::containsPhrase("it's rai", true, words) && !Transcript::containsPhrase("it's rai", false, words) &&
           !Transcript::containsPhrase("welc raining", true, words);
}

bool tagChecksHold() {
    const SceneTags first{{{"swimming pool", 0.8, {1.0}}, {"chair", 0.6, {2.0}}}};
    const SceneTags second{{{"portal", 0.7, {}}}};
    const SceneTags third{{{"adult", 0.7, {}}}};
    // A plural finds its singular, and "po" finds "pool" only as an unfinished word. "door" and
    // "wom" appear in neither label, so they have to reach "portal" and "adult" through related
    // words.
    return first.matches("pool", false) && first.matches("chairs", false) && first.matches("po", true) &&
           !first.matches("po", false) && !first.matches("beach", false) && second.matches("door", false) &&
           third.matches("wom", true);
}

PlannerResults runPlannerChecks(const MediaAsset& a) {
    PlannerResults r;
    r.speech = speechChecksHold();

    const TalkingProject t = talkingProject(a);
    auto transcript = std::make_shared<Transcript>();
    transcript->words = spokenWords();
    transcript->language = "en_US";
    // Other assets get an empty transcript, never a null pointer. The lambda holds t and
    // transcript by reference and must not outlive this function.
    const TranscriptLookup lookup = [&](const MediaAsset& asset) -> std::shared_ptr<const Transcript> {
        return asset.id == t.talk.id ? transcript : std::make_shared<Transcript>();
    };
    const LocalPointed::Outcome pauses = runLocalPausesSync(t.project, std::nullopt, lookup);
    r.pauseMessage = pauses.said;
    r.cut = pauseCutHolds(t, pauses);

    r.tags = tagChecksHold();

    MagicPointers pointers;
    pointers.playhead = 5.0;
    const LocalPointed::Outcome here = runLocalRamp("speed ramp here", pointers, t.project);
    r.momentMessage = here.said;
    // Starts again from the untouched project, not from the result of the first ramp.
    const LocalPointed::Outcome cuts = runLocalRamp("ramp into the cuts", pointers, t.project);
    r.rampMessage = cuts.said;
    r.ramp = rampHolds(t, played(t.project, here.plan), played(t.project, cuts.plan));

    MediaAsset song = fakeSilentVideoAsset("song", 60);
    song.path = "/tmp/song.m4a";
    song.kind = MediaKind::audio;
    // The fixture is a video asset, so its picture size and frame rate are cleared to make a plain
    // sound file of it.
    song.width = song.height = 0;
    song.fps = 0;
    song.hasAudio = true;
    MusicAnalysis music;
    // 60 s at 120 beats a minute is a beat every 0.5 s, hence 120 beats and 120 energy values.
    music.duration = 60;
    music.bpm = 120;
    music.beats = halfSecondSteps(0, 120);
    music.energy = std::vector<float>(120, 0.5f);
    LocalRecipe recipe;
    recipe.seconds = 10;
    recipe.pace = LocalRecipe::Pace::fast;
    recipe.wholeLibrary = true;
    recipe.every = true;
    r.montage = AutoPlanner::plan(Project{}, fakeAnalysedAssets(0, 20), AutoPlanner::Music{song, music},
                                  Date::now().sinceReferenceDate, recipe);
    r.montageLength = planShotsDuration(r.montage).value_or(0);
    const std::vector<Uuid> ids = r.montage ? leadingIDs(r.montage->shots) : std::vector<Uuid>{};
    const std::size_t used = std::set<Uuid>(ids.begin(), ids.end()).size();
    using localwords::asksForEveryClip;
    using localwords::requestedShotCount;
    // Twenty clips in 10 s leave 0.5 s each, one beat, so using all of them is possible but tight.
    // A missing montage has length 0 and no ids, and fails here.
    r.every = asksForEveryClip("fit all the videos within 10s") && asksForEveryClip("use every clip") &&
              asksForEveryClip("all of my clips") && !asksForEveryClip("make it 10 seconds") && used == 20 &&
              r.montageLength > 8 && r.montageLength <= 10.2;
    // The 7 belongs to the seconds and must not be taken for the count, and number words count
    // like digits. A failed "every" makes this false as well.
    r.count = r.every && requestedShotCount("create 7 second montage with at least 10 clips") == 10 &&
              requestedShotCount("twelve quick cuts") == 12 && !requestedShotCount("make it 7 seconds");
    return r;
}

// "every" is not named because count already includes it. The end distance is held to the same
// 0.000001 that the line uses.
bool mentionsPass(const PlannerResults& p, const MentionResults& m, bool showing) {
    return showing && p.count && p.ramp && p.tags && p.speech && p.cut && m.time && m.typed && m.clip && m.move &&
           m.keep && m.find && m.plain && m.remove && m.end < 0.000001 && m.range && m.look && m.brief && m.whole;
}

std::string mentionsLine(const PlannerResults& p, const MentionResults& m, bool showing) {
    using ReportText::of;
    // A set, so that an asset used in several shots counts once; without a montage the line says 0
    // clips.
    std::set<Uuid> used;
    if (p.montage)
        for (const Uuid& id : leadingIDs(p.montage->shots)) used.insert(id);
    // The showing flag is not printed: a FAIL in which every entry reads true means that it was
    // false.
    return "MENTIONS " + ReportText::verdict(mentionsPass(p, m, showing)) + " every=" + of(p.every) + " (" +
           std::to_string(used.size()) + " clips, " + ReportText::fixed(p.montageLength, 1) + "s) ramp=" + of(p.ramp) +
           " " + p.momentMessage + " / " + p.rampMessage + " count=" + of(p.count) + " tags=" + of(p.tags) +
           " speech=" + of(p.speech) + " cut=" + of(p.cut) + " " + p.pauseMessage + " time=" + of(m.time) +
           " typed=" + of(m.typed) + " clip=" + of(m.clip) + " " + ReportText::quoted(m.names) + " move=" + of(m.move) +
           " keep=" + of(m.keep) + " find=" + of(m.find) + " plain=" + of(m.plain) + " remove=" + of(m.remove) +
           " end=" + of(m.end < 0.000001) + " range=" + of(m.range) + " look=" + of(m.look) + " whole=" + of(m.whole) +
           " brief=" + of(m.brief);
}

}  // namespace lumivane
