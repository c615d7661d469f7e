/*
 * Routes a request that points at something to the branch that can plan it, and holds what the
 * branches share. The request is read once into a Reading, which is then offered to the move and
 * add branches and, failing those, goes to the selection, range or playhead branch. The shared
 * part covers repeatable ids, reply phrasing and a check that edits don't pull linked clips away
 * from partners on locked tracks. That check plays the edits on a copy, so the given project stays
 * as it was.
 */
#include "assistant/LocalPointed.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "assistant/LocalImprover.h"
#include "assistant/LocalRamp.h"
#include "assistant/LocalTracks.h"
#include "assistant/LocalWords.h"
#include "model/MagicPlan.h"
#include "model/SeededRandom.h"

namespace lumivane::LocalPointed {

namespace {

using L = QLatin1StringView;
using localwords::anyContained;

// These count just when clips are selected; without a selection, "this clip" points at nothing.
constexpr L selectionWords[] = {L("selected"),    L("selection"), L("this clip"), L("this shot"),   L("these clips"),
                                L("these shots"), L("that clip"), L("that shot"), L("those clips"), L("those shots")};
constexpr L rangeWords[] = {L("in/out"), L("in-out"), L("in and out points"), L("marked range"), L("the range")};
// Besides choosing a removal, a hit here keeps run from reading a speed out of words like
// "slower".
constexpr L removalWords[] = {L("remove"),  L("delete"),   L("take out"), L("take it out"), L("take them out"),
                              L("get rid"), L("cut out"),  L("cut it"),   L("cut them"),    L("drop"),
                              L("no good"), L("not good"), L("bad"),      L("don't like"),  L("dont like"),
                              L("hate"),    L("useless"),  L("lose "),    L("kill")};
// Decides where an added clip goes. It is wider than the test for the playhead branch, which needs
// "playhead" itself or a mention: "right here" alone does not lead there.
constexpr L playheadPlaceWords[] = {L("playhead"), L("right here"), L("at this point")};

QRegularExpression compiledPattern(const char* pattern) {
    QRegularExpression compiled(QString::fromLatin1(pattern));
    compiled.optimize();
    return compiled;
}

// "Speed up the selection", "slow these clips down": a direction without a number takes the speed the
// ramp words give ("speed up" 3×, otherwise 0.3×). None without a direction, or with both.
std::optional<double> directedSpeed(const QString& lower) {
    // Up to three words may stand between the parts, so "speed these two clips up" matches. The
    // patterns are case-sensitive and need the lower-cased request. Being static, they are
    // compiled on the first call and then reused.
    static const QRegularExpression up = compiledPattern(R"(\b(speed\s+(\S+\s+){0,3}up|sped\s+up|faster)\b)");
    static const QRegularExpression down = compiledPattern(R"(\b(slow\s+(\S+\s+){0,3}down|slowed\s+down|slower)\b)");
    const bool faster = up.match(lower).hasMatch();
    const bool slower = down.match(lower).hasMatch();
    // Equal means neither or both were found, and in both cases there is no one direction to
    // follow.
    if (faster == slower) return std::nullopt;
    return faster ? fastRampSpeed : slowRampSpeed;
}

}  // namespace

const char* const selectionCapability =
    "Local can take out, speed up, slow down or give a look to the selected clips. "
    "For anything more, use Claude or ChatGPT.";
const char* const rangeCapability =
    "Local can take out, keep only, speed up, slow down or give a look to the in/out range. "
    "For anything more, use Claude or ChatGPT.";
const char* const speedQuestion = "How fast? Add the speed, like 2x or 50%, and ask again.";
const char* const playheadCapability =
    "At the playhead, Local can split the clips there, or end or start the video there. "
    "For anything more, use Claude or ChatGPT.";

// The whole run follows from the seed. Copying the returned function copies its state, so two
// copies made before the first draw give the same ids; code that needs distinct ids must draw from
// one and the same function.
NewID repeatableIDs(const Uuid& seed) {
    std::uint64_t state = 0;
    // Folds sixteen bytes into eight: the state turns left by 8 bits and takes in one byte at a
    // time. Bytes eight places apart, such as 0 and 8, end up combined in the same position.
    for (std::size_t i = 0; i < 16; ++i) state = (state << 8 | (state >> 56)) ^ seed.bytes()[i];
    // splitmix64: two steps give the sixteen bytes of one id, marked as a version 4 id.
    auto next = [state]() mutable {
        state += seedOffset;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    };
    // `next` is held by value and changes with each call, so the second id goes on where the first
    // stopped.
    return [next]() mutable {
        Uuid::Bytes bytes{};
        const std::uint64_t halves[2] = {next(), next()};
        std::memcpy(bytes.data(), halves, 16);
        // Replaces the upper four bits with 4, the version: 0xA7 becomes 0x47.
        bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
        // Sets the top two bits to binary 10, the standard variant: 0xF1 becomes 0xB1.
        bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
        return Uuid(bytes);
    };
}

UuidSet unlockedIDs(const Project& project) {
    UuidSet all;
    all.reserve(project.clips.size());
    for (const Clip& c : project.clips) all.insert(c.id);
    return unlockedClips(project, all);
}

bool Reading::holds(MagicMention::Kind kind) const {
    return std::any_of(mentions.begin(), mentions.end(),
                       [&](const MagicMention::Found& f) { return f.mention.kind == kind; });
}

Reading read(const QString& request, const Project& project, const std::vector<MagicMention::Picked>& picks) {
    Reading reading;
    reading.lower = localwords::lowered(request);
    // Building the labels goes through the project, so it is skipped when no mention can be there.
    // In that case `picks` is not used either.
    if (request.contains(u'@')) {
        reading.labels = MagicMention::clipLabels(project);
        // Gets the request as typed, not lower-cased, and needs the labels built just before.
        reading.mentions = MagicMention::parse(request, project.assets, reading.labels, {}, picks);
        for (const MagicMention::Found& f : reading.mentions)
            if (f.mention.kind == MagicMention::Kind::clip) reading.mentionedClips.push_back(f.mention.id);
    }
    reading.typedRange = MagicTimes::typedRange(request, project.fps);
    reading.removal = anyContained(removalWords, reading.lower);
    reading.speedWord = localwords::hasSpeedWord(reading.lower);
    return reading;
}

std::string countPhrase(int n, std::string_view word) {
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

std::string joinedSentences(const std::vector<std::string>& sentences) {
    std::string joined;
    for (const std::string& s : sentences) joined += (joined.empty() ? "" : " and ") + s;
    return LocalImprover::capitalised(std::move(joined)) + ".";
}

// Finds what the edits would change by trying them out, so a new kind of edit needs no rule of its
// own here.
std::optional<std::string> linkedLockRefusal(const Project& project, const std::vector<MagicEdit>& edits) {
    const auto locked = [](const Track& t) { return t.locked; };
    // Without a locked track no partner can be held back, which saves copying the project and
    // playing the edits.
    if (std::none_of(project.videoTracks.begin(), project.videoTracks.end(), locked) &&
        std::none_of(project.audioTracks.begin(), project.audioTracks.end(), locked))
        return std::nullopt;
    Project after = project;
    // Applied one after another to the same copy, since a later edit may build on an earlier one.
    for (const MagicEdit& e : edits) e.apply(after, 1);
    const std::unordered_map<Uuid, const Clip*> now = clipsByID(after.clips);
    UuidSet changed;
    // Goes through the clips as they were, so clips that the edits add are not looked at. A clip
    // counts as changed when it is gone or has another start, duration or track; a new look alone
    // does not count, as it can't put linked sound out of step.
    for (const Clip& c : project.clips) {
        const auto found = now.find(c.id);
        if (found == now.end() || found->second->start != c.start || found->second->duration != c.duration ||
            found->second->trackID != c.trackID)
            changed.insert(c.id);
    }
    return lockedLinkRefusal(project, changed);
}

Outcome plannedUnlessLinkedLocked(const Project& project, std::vector<MagicEdit> edits, std::string said) {
    // Comes before the scheduling, so a refusal carries no plan and `said` is dropped.
    if (std::optional<std::string> refusal = linkedLockRefusal(project, edits)) return {std::nullopt, *refusal};
    return {MagicPlan::schedule(project, edits), std::move(said)};
}

// The branches in their fixed order: a move, an add of the asked subject, then the selection, the range
// and the playhead, so that a request aimed at the selection that also names a range or the playhead is
// planned on the selection.
std::optional<Outcome> run(const QString& request, const LocalRecipe& recipe, const MagicPointers& pointers,
                           const Project& project, const NewID& newID) {
    const Reading reading = read(request, project, pointers.picked);
    using Kind = MagicMention::Kind;
    // A named or mentioned clip is enough by itself; the words also need something selected.
    const bool atSelection = !reading.mentionedClips.empty() || reading.holds(Kind::selected) ||
                             (!pointers.selected.empty() && anyContained(selectionWords, reading.lower));
    const bool atRange = reading.typedRange || reading.holds(Kind::range) || anyContained(rangeWords, reading.lower);
    const bool atPlayhead = reading.holds(Kind::playhead) || reading.lower.contains(u"playhead");

    // Tried before any pointer, so a request that this branch takes up never reaches the others,
    // even when its answer is a refusal.
    if (std::optional<Outcome> moved = move(reading, project)) return moved;

    const bool hasPicture = project.clips.find([](const Clip& c) { return isPicture(c.kind); }) != nullptr;
    // With no picture on the timeline there is no edit to add after, so the playhead is used even
    // if the request does not speak of it. Otherwise no place is passed and the clip goes after
    // the end.
    const bool addAtPlayhead =
        reading.holds(Kind::playhead) || anyContained(playheadPlaceWords, reading.lower) || !hasPicture;
    if (std::optional<Outcome> added =
            addAsked(reading, recipe, project, addAtPlayhead ? std::optional(pointers.playhead) : std::nullopt, newID))
        return added;

    // The selection and the range take a speed the words give without a number.
    LocalRecipe aimed = recipe;
    // Fills a gap and never replaces a speed the recipe has. Removal words rule it out, so "take
    // out the slower clip" is not read as a wish to slow it down. The change is made on a copy,
    // because the add branch above works from the recipe as given.
    if (!aimed.speed && !reading.removal) aimed.speed = directedSpeed(reading.lower);
    if (atSelection) return selectionEdits(reading, aimed, pointers, project);
    if (atRange) return rangeEdits(reading, aimed, pointers, project, newID);
    if (atPlayhead) return playheadEdits(reading, pointers, project, newID);
    return std::nullopt;
}

}  // namespace lumivane::LocalPointed
