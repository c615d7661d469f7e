/*
 * Checks two text features without files or an editor: scene search by related words, and markers
 * mentioned with an @ in a typed request. The first runs a table of probes and folds them into
 * five named values, then tests tags merged from described frames. The second builds a small
 * project with three markers and follows the mentions through labels, parsing, replacement by
 * times and a locally planned title. Both run functions measure, write a line and record the
 * result, and the lines carry some raw values so that a failure can be read from them.
 */
#include "selfcheck/groups/SearchMentionGroups.h"

#include <cmath>
#include <string_view>

#include "analysis/SceneSynonyms.h"
#include "assistant/LocalTitle.h"
#include "assistant/MagicTimes.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {

namespace {

// The scene holds nothing but these tags, so a match can only come from them.
bool finds(std::string_view word, const std::vector<SceneTags::Tag>& tags) {
    SceneTags scene;
    scene.tags = tags;
    return scene.matches(word, false);
}

Marker marker(double time, std::string name, MarkerTint tint) {
    return Marker{Uuid::random(), time, std::move(name), tint};
}

}  // namespace

// A row gives the value it counts towards, the word typed, the one tag of the scene and whether
// they should match. The first column must be one of the five names in measureSearchWords(), since
// a row with another name would be passed over silently. It need not fit the subject: a failing
// "helicopter" row turns `feelings` false, not `vehicle`. The rows expecting false guard against
// loose matching, such as "park" finding "parking".
const std::vector<SearchProbe>& searchProbes() {
    static const std::vector<SearchProbe> probes{
        {"ride", "ride", "rollercoaster", true},
        {"ride", "rides", "amusement park", true},
        {"ride", "ride", "carousel", true},
        {"everyday", "party", "celebration", true},
        {"everyday", "city", "cityscape", true},
        {"everyday", "waves", "surfing", true},
        {"unchanged", "puppy", "dog", true},
        {"unchanged", "ride", "dog", false},
        {"unchanged", "laughing", "rollercoaster", false},
        {"vehicle", "vehicle", "car", true},
        {"vehicle", "vehicles", "boat", true},
        {"vehicle", "vehicle", "airplane", true},
        {"vehicle", "vehicle", "bus", true},
        {"feelings", "laughing", "laughter", true},
        {"feelings", "smiling", "smile", true},
        {"feelings", "happy", "smiles", true},
        {"feelings", "vehicle", "helicopter", true},
        {"feelings", "park", "parking", false},
    };
    return probes;
}

std::vector<SceneTags::Tag> makeSceneTags(const std::vector<std::string>& names) {
    std::vector<SceneTags::Tag> tags;
    tags.reserve(names.size());
    for (const std::string& name : names) tags.push_back(makeSceneTag(name));
    return tags;
}

std::optional<SceneTags::Tag> carTag(const std::vector<SceneTags::Tag>& tags) {
    for (const SceneTags::Tag& tag : tags)
        if (tag.name == "car") return tag;
    return std::nullopt;
}

// "car" is seen in two frames and must end up as one tag with both times, while "people" is there
// beforehand so that the merge meets a list with content.
bool describedByFrames() {
    SceneTags scene;
    scene.tags = makeSceneTags({"people"});
    scene.merge({{1.5, {"car", "laughing"}}, {3.0, {"car"}}});
    const std::optional<SceneTags::Tag> car = carTag(scene.tags);
    // The exact comparison holds because 1.5 and 3.0 have exact binary forms; a tag that kept only
    // its first time would fail here.
    if (!car || car->times != std::vector<double>{1.5, 3.0}) return false;
    // Neither word is a tag itself: "vehicle" has to be reached through "car" and "laughter"
    // through "laughing".
    return scene.matches("vehicle", false) && scene.matches("laughter", false);
}

SearchWordsMeasurements measureSearchWords() {
    SearchWordsMeasurements m;
    // Each value starts true and is lowered by its first wrong probe, so a value without rows
    // would pass untested.
    m.ride = m.vehicle = m.feelings = m.everyday = m.unchanged = true;
    // Runs parallel to `names` below; the two must keep the same order and length.
    bool* const values[] = {&m.ride, &m.vehicle, &m.feelings, &m.everyday, &m.unchanged};
    const std::string_view names[] = {"ride", "vehicle", "feelings", "everyday", "unchanged"};
    for (const SearchProbe& probe : searchProbes()) {
        for (std::size_t v = 0; v < std::size(names); ++v) {
            // Skipping a value that is already false matters: otherwise a later correct probe
            // would set it back to true.
            if (names[v] != probe.value || !*values[v]) continue;
            *values[v] = finds(probe.word, makeSceneTags({probe.tag})) == probe.match;
        }
    }
    m.described = describedByFrames();
    m.labels = sceneSynonyms().size();
    return m;
}

// The synonym table must have at least 101 entries, so 100 fails even when every probe is right.
bool searchWordsPass(const SearchWordsMeasurements& m) {
    return m.ride && m.vehicle && m.feelings && m.described && m.everyday && m.unchanged && m.labels >= 101;
}

std::string searchWordsLine(const SearchWordsMeasurements& m) {
    return std::string("SEARCH WORDS ") + (searchWordsPass(m) ? "OK " : "FAIL ") +
           ReportText::checks({{"ride", m.ride},
                               {"vehicle", m.vehicle},
                               {"feelings", m.feelings},
                               {"described", m.described},
                               {"everyday", m.everyday},
                               {"unchanged", m.unchanged}}) +
           " labels=" + ReportText::of(m.labels);
}

void runSearchWordsGroup(SelfTestRun& run) {
    const SearchWordsMeasurements measured = measureSearchWords();
    run.log(searchWordsLine(measured));
    run.record(searchWordsPass(measured));
}

// The three markers cover a plain name, no name at all and a name with a space, and the 30 s clip
// reaches past the last of them at 25.0. The movie shares the name "Jump" with a marker but is
// kept out of the project, so that only the check on that clash sees it.
MarkerFixture markerFixture() {
    MarkerFixture f;
    f.project.clips.push_back(selfTestClip(ClipKind::video, f.project.videoTracks.front().id, std::nullopt, 0, 30));
    f.project.markers =
        SharedList<Marker>{marker(12.4, "Jump", MarkerTint::yellow), marker(20.0, "", MarkerTint::green),
                           marker(25.0, "Big drop", MarkerTint::yellow)};
    f.jump = fakeMovieAsset("Jump");
    f.jump.endSecond = 5;
    f.jump.hasAudio = false;
    return f;
}

std::vector<std::string> labelNames(const std::vector<MagicMention::MarkerLabel>& labels) {
    std::vector<std::string> names;
    names.reserve(labels.size());
    for (const MagicMention::MarkerLabel& label : labels) names.push_back(label.name.toStdString());
    return names;
}

// Stops at the first marker found; mentions of other kinds in the text do not count.
bool mentionsMarker(const QString& text, const Project& project) {
    for (const MagicMention::Found& found :
         MagicMention::parse(text, project.assets, {}, MagicMention::markerLabels(project)))
        if (found.mention.kind == MagicMention::Kind::marker) return true;
    return false;
}

bool isMediaMention(const MagicMention& mention) { return mention.kind == MagicMention::Kind::media; }

// The mention is turned into a time before the title planner sees the text, so this tests the two
// together. Having no plan or no title gives -1, which is far from the fixture's marker times and
// so fails the comparison.
double titleStartFor(const QString& request, const Project& project) {
    const QString plain = MagicMention::replaceMarkerMentions(request, project);
    const std::optional<Project> titled = appliedPlan(runLocalTitle(plain, project, 0).plan);
    if (!titled) return -1;
    const std::optional<Clip> title = firstTitleClip(titled->clips);
    return title ? title->start : -1;
}

MarkerMentionsMeasurements measureMarkerMentions(const MarkerFixture& f) {
    MarkerMentionsMeasurements m;
    const Project& project = f.project;
    // The unnamed marker must be labelled by its tint, and the labels must follow the order of the
    // markers.
    m.labels =
        labelNames(MagicMention::markerLabels(project)) == std::vector<std::string>{"Jump", "Green marker", "Big drop"};

    // Covers a plain name, the longer "@marker:" form, and a lower-case name with a space and more
    // text after it. The last text must give nothing, since an @ inside a word, as in an address,
    // is no mention.
    m.found = mentionsMarker("title at @Jump", project) && mentionsMarker("at @marker:Green marker", project) &&
              mentionsMarker("from @big drop on", project) && !mentionsMarker("send it to jo@Jump please", project);

    const QString replaced = MagicMention::replaceMarkerMentions("slow-mo from @Jump to @marker:Green marker", project);
    m.spanText = replaced.toStdString();
    // The replaced text is read back as a range, so the written times must also be understood:
    // 12.4 becomes "0:12.4" and 20.0 becomes "0:20", giving 12.4 to 20.
    const std::optional<MagicTimes::Range> range = MagicTimes::typedRange(replaced, project.fps);
    m.span = m.spanText == "slow-mo from 0:12.4 to 0:20" && range && std::fabs(range->start - 12.4) < 0.01 &&
             std::fabs(range->end - 20.0) < 0.01;

    m.titleStart = titleStartFor("add a title at @Big drop", project);
    // The marker "Big drop" is at 25.0, so a title starting at 25.04 passes and one at 25.1 does
    // not.
    m.title = std::fabs(m.titleStart - 25.0) < 0.05;

    // Here "Jump" is both a movie and a marker, and the first mention found has to be the movie.
    const auto found =
        MagicMention::parse("use @Jump", SharedList<MediaAsset>{f.jump}, {}, MagicMention::markerLabels(project));
    m.fileWins = !found.empty() && isMediaMention(found.front().mention);
    return m;
}

bool markerMentionsPass(const MarkerMentionsMeasurements& m) {
    return m.labels && m.found && m.span && m.title && m.fileWins;
}

// The replaced text and the title's start are printed beside their verdicts, so a false one shows
// what came out; "at -1" means that no title was made.
std::string markerMentionsLine(const MarkerMentionsMeasurements& m) {
    using ReportText::of;
    return std::string("MARKER MENTIONS ") + (markerMentionsPass(m) ? "OK" : "FAIL") + " labels=" + of(m.labels) +
           " found=" + of(m.found) + " span=" + of(m.span) + " (" + m.spanText + ") title=" + of(m.title) + " at " +
           of(m.titleStart) + " fileWins=" + of(m.fileWins);
}

void runMarkerMentionsGroup(SelfTestRun& run) {
    const MarkerMentionsMeasurements measured = measureMarkerMentions(markerFixture());
    run.log(markerMentionsLine(measured));
    run.record(markerMentionsPass(measured));
}

}  // namespace lumivane
