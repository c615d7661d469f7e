// The MCP MORE group: its judges on small projects, its removal of the exported file on a folder of
// planted entries, its line, its gate, and one whole run on a short speaking video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "SelfTestSamples.h"
#include "agents/tools/MCPToolSeams.h"
#include "analysis/Transcripts.h"
#include "platform/TempFolder.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/McpMoreGroup.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Sound goes on the first audio track, and each other kind, titles and solids included, on the
// first video track. The project must already have such a track, because index 0 is read without a
// check.
Clip clipOf(ClipKind kind, const Project& project, double start, double duration) {
    const Uuid track = kind == ClipKind::audio ? project.audioTracks[0].id : project.videoTracks[0].id;
    return selfTestClip(kind, track, std::nullopt, start, duration);
}

Marker marker(double time, std::string name, Marker::Tint tint) {
    return Marker{Uuid::random(), time, std::move(name), tint};
}

TEST(McpMoreJudges, MarkersAreReadInTimeOrderWithTheFirstTint) {
    using T = Marker::Tint;
    // markers_ is the answer expected of markersHold and one the answer expected of oneMarkerLeft
    // for the same list, so each row pins both judges at once.
    struct Case {
        std::vector<Marker> markers;
        bool markers_, one;
        const char* what;
    };
    // Position in the list must not matter, but time must. In the first row the red Drop at 1 s is
    // stored after Marker 2 at 2 s and still passes. In the fourth, Drop at 3 s comes after Marker
    // 2 at 2 s once sorted by time, so it fails although it is stored first.
    const Case cases[] = {
        {{marker(2, "Marker 2", T::yellow), marker(1, "Drop", T::red)}, true, false, "stored out of time order"},
        {{marker(1, "Drop", T::white), marker(2, "Marker 2", T::yellow)}, false, false, "rename reset the colour"},
        {{marker(1, "Drop", T::red), marker(2, "Marker 1", T::yellow)}, false, false, "counted without the new one"},
        {{marker(3, "Drop", T::red), marker(2, "Marker 2", T::yellow)}, false, false, "a later marker earlier in time"},
        {{marker(1, "Drop", T::red)}, false, true, "one left"},
        {{}, false, false, "an empty list"},
    };
    for (const Case& c : cases) {
        Project project;
        project.markers = SharedList<Marker>(c.markers);
        EXPECT_EQ(markersHold(project), c.markers_) << c.what;
        EXPECT_EQ(oneMarkerLeft(project), c.one) << c.what;
    }
    // Here the marker list is not set at all, which differs from the set but empty list in the
    // last row above. Both must give false from both judges.
    const Project none;
    EXPECT_FALSE(markersHold(none));
    EXPECT_FALSE(oneMarkerLeft(none));
}

TEST(McpMoreJudges, InOutRangeWithinTwoHundredths) {
    struct Case {
        std::optional<double> in, out;
        bool holds;
    };
    // The expected range is 0.5 to 2.5. Being off by 0.01 at both ends passes, while 0.02 at
    // either end, above or below, fails. A range with one end missing fails even when the other
    // end is exact.
    const Case cases[] = {{0.5, 2.5, true},           {0.51, 2.49, true},         {0.52, 2.5, false},
                          {0.48, 2.5, false},         {0.5, 2.52, false},         {std::nullopt, std::nullopt, false},
                          {0.5, std::nullopt, false}};
    for (const Case& c : cases) {
        Project project;
        project.inPoint = c.in;
        project.outPoint = c.out;
        // A point that is not set prints as -1 in the failure message.
        EXPECT_EQ(inOutHolds(project), c.holds) << c.in.value_or(-1) << " " << c.out.value_or(-1);
    }
}

TEST(McpMoreJudges, TransformComparedExactly) {
    Project project;
    Clip video = clipOf(ClipKind::video, project, 0, 3);
    const Uuid id = video.id;
    // looked is the id handed to the judge, kept apart from the clip's own id so that a missing id
    // and a foreign id can be tried against a transform that is otherwise right.
    struct Case {
        std::optional<ClipTransform> transform;
        std::optional<Uuid> looked;
        bool holds;
        const char* what;
    };
    // No tolerance is allowed on scale or x. Widening 0.1f gives about 0.1000000015, which is not
    // the double 0.1, so a value that went through a float is caught. nextafter gives the closest
    // double above 1.5, the smallest possible error upwards. The first row has 0.2 as y where the
    // others have 0, and passes all the same.
    const Case cases[] = {
        {ClipTransform{1.5, 0.1, 0.2, std::nullopt}, id, true, "as sent (y not looked at)"},
        {ClipTransform{1.5, static_cast<double>(0.1f), 0, std::nullopt}, id, false, "x through a float"},
        {ClipTransform{std::nextafter(1.5, 2.0), 0.1, 0, std::nullopt}, id, false, "scale off in the last bit"},
        {std::nullopt, id, false, "no transform"},
        {ClipTransform{1.5, 0.1, 0, std::nullopt}, std::nullopt, false, "no clip id"},
        {ClipTransform{1.5, 0.1, 0, std::nullopt}, Uuid::random(), false, "another clip's id"},
    };
    for (const Case& c : cases) {
        // The clip keeps its id while its transform changes, so the id stored in the table still
        // finds it after the list is rebuilt for each row.
        video.transform = c.transform;
        project.clips = SharedList<Clip>{video};
        EXPECT_EQ(transformHolds(project, c.looked), c.holds) << c.what;
    }
}

TEST(McpMoreJudges, TitleAndItsDiagnosticLine) {
    // This title meets every condition of the judge. The variants below are copies of it with the
    // fields under test altered, so a changed verdict can be traced to those fields.
    Clip title;
    title.kind = ClipKind::text;
    title.text.string = "Hello";
    title.text.size = 80.0;
    title.text.color = RGBA{1, 0, 0, 1};
    title.text.x = 0.3;
    title.text.bold = false;
    EXPECT_TRUE(titleHolds(title));
    // The flag says whether the title check passed. A passing title yields no diagnostic, and a
    // failing one yields a line with the values that were found.
    EXPECT_EQ(titleDiagnostic(title, true), std::nullopt);

    Clip magenta = title;
    // Blue, opacity and y all differ from the passing title here, and the verdict must stay true.
    magenta.text.color = RGBA{1, 0, 1, 0.5};
    magenta.text.y = 0.9;
    EXPECT_TRUE(titleHolds(magenta)) << "only red and green are compared";

    Clip bold = title;
    bold.text.bold = true;
    EXPECT_FALSE(titleHolds(bold));
    // The colour is written as hex from the channels, so 1, 0, 0 becomes #FF0000, and the size
    // keeps one decimal. The text is compared whole, so a change to the wording or the number
    // format of the line breaks this test.
    EXPECT_EQ(titleDiagnostic(bold, false), "MCP MORE title: Hello size 80.0 colour #FF0000 x 0.3 bold true");

    Clip small = title;
    small.text.size = 64;
    EXPECT_FALSE(titleHolds(small));
    EXPECT_EQ(titleDiagnostic(small, false), "MCP MORE title: Hello size 64.0 colour #FF0000 x 0.3 bold false");

    EXPECT_FALSE(titleHolds(std::nullopt));
    EXPECT_EQ(titleDiagnostic(std::nullopt, false), std::nullopt) << "no clip, no line";
}

TEST(McpMoreJudges, BadFontCountsOnlyARefusalOfANamedTitle) {
    // The first argument is the title id that the call named, the second whether the call was
    // refused. Both are needed: a refusal proves something about the font only when there was a
    // title to apply it to.
    EXPECT_TRUE(badFontRefused("5A0C7D2E-0000-4000-8000-000000000001", true));
    EXPECT_FALSE(badFontRefused("5A0C7D2E-0000-4000-8000-000000000001", false)) << "the font was accepted";
    EXPECT_FALSE(badFontRefused("", true)) << "refused for want of a title, not for the font";
}

TEST(McpMoreJudges, ClipsNamedByTextAndSolids) {
    Project project;
    Clip solid = clipOf(ClipKind::solid, project, 5, 1);
    // Channels run from 0 to 1, so each hex byte is divided by 255.0. The decimal point matters,
    // since dividing by the integer 255 would give 0 for each of these bytes.
    solid.color = RGBA{0x44 / 255.0, 0x55 / 255.0, 0x66 / 255.0, 1};
    Clip text = clipOf(ClipKind::text, project, 0, 1);
    // With the same colour on both clips, the kind is what must make solidHolds turn the title
    // down further below.
    text.color = solid.color;
    project.clips = SharedList<Clip>{solid, text};

    std::string lower = solid.id.string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& name : {solid.id.string(), lower}) {
        // ASSERT rather than EXPECT, because the next line dereferences the result and an empty
        // optional must end the test first.
        ASSERT_TRUE(clipNamed(project, name)) << name;
        EXPECT_EQ(clipNamed(project, name)->id, solid.id);
    }
    // An empty name, a text that is no UUID and a well-formed id that no clip has must all give no
    // clip.
    for (const std::string& name : {std::string(), std::string("nope"), Uuid::random().string()})
        EXPECT_FALSE(clipNamed(project, name)) << name;

    EXPECT_TRUE(solidHolds(clipNamed(project, solid.id.string())));
    EXPECT_FALSE(solidHolds(clipNamed(project, text.id.string()))) << "the colour of a title";
    // This recolours the local clip. The project holds its own copy, made when the list was built,
    // so the lookups above were judged with the earlier colour.
    solid.color = RGBA{0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 1};
    EXPECT_FALSE(solidHolds(solid)) << "the colour was not changed";
    EXPECT_FALSE(solidHolds(std::nullopt));
}

TEST(McpMoreJudges, CaptionsOnAndOff) {
    Project on;
    Clip sound = clipOf(ClipKind::audio, on, 0, 3);
    sound.captioned = true;
    // The second sound clip is left without captions on purpose: it is there so that the twice
    // variant can caption it and break the rule of one captioned clip.
    Clip other = clipOf(ClipKind::audio, on, 3, 3);
    on.clips = SharedList<Clip>{sound, other};
    on.captions = CaptionTrack{};
    on.captions->style.size = 80.0;
    on.captions->style.highlight = false;
    EXPECT_TRUE(captionsHold(std::nullopt, on));
    // The first argument is the refusal text of the captions call. With a text present the check
    // fails even though the project itself is in the right state.
    EXPECT_FALSE(captionsHold(std::string("Those clips have no sound to caption."), on));
    EXPECT_EQ(captionsDiagnostic(std::string("Those clips have no sound to caption.")),
              "MCP MORE captions: Those clips have no sound to caption.");
    EXPECT_EQ(captionsDiagnostic(std::nullopt), "MCP MORE captions: -");
    EXPECT_FALSE(captionsOffHold(on));

    // Each variant starts from a copy of the passing project and changes one thing. This relies on
    // edit changing the copy alone, as later variants are copied from the same source again.
    Project twice = on;
    twice.clips.edit(1).captioned = true;
    EXPECT_FALSE(captionsHold(std::nullopt, twice)) << "two captioned clips";
    Project highlighted = on;
    highlighted.captions->style.highlight = true;
    EXPECT_FALSE(captionsHold(std::nullopt, highlighted));
    Project sized = on;
    sized.captions->style.size = 64;
    EXPECT_FALSE(captionsHold(std::nullopt, sized));

    // The caption track decides here. Without it the first clip's captioned flag, still true, is
    // ignored and captions count as off. In the opposite case below, the flag is cleared but the
    // track remains, and captions do not count as off.
    Project off = on;
    off.captions.reset();
    EXPECT_FALSE(captionsHold(std::nullopt, off));
    EXPECT_TRUE(captionsOffHold(off)) << "without a track no clip counts as captioned";
    Project trackLeft = on;
    trackLeft.clips.edit(0).captioned.reset();
    EXPECT_FALSE(captionsOffHold(trackLeft)) << "the caption track stayed";
}

TEST(McpMoreJudges, FreezeGrowsTheLatestVideoEndByOneSecond) {
    // growth is the length of the held clip, and so also the seconds by which the video end moves.
    struct Case {
        double growth;
        bool frozen, holds;
    };
    // Growth may miss one second by 0.04 but not by 0.06, in either direction. The last row grows
    // by exactly 1 s without a frozen clip and must fail, so length alone is not enough.
    const Case cases[] = {{1.04, true, true},   {0.96, true, true},  {1.06, true, false},
                          {0.94, true, false},  {1.0, false, false}};
    for (const Case& c : cases) {
        Project project;
        Clip before = clipOf(ClipKind::video, project, 0, 3);
        project.clips = SharedList<Clip>{before};
        // The end has to be read before the clip list is replaced below, since the judge compares
        // the new project with this earlier value.
        const auto endBefore = latestVideoEnd(project);
        ASSERT_EQ(endBefore, 3.0);
        // The 3 s clip is split at 1 s around the held frame. With a growth of 1.04 the held part
        // runs from 1 to 2.04 and the rest from 2.04 to 4.04, so the end moves from 3 to 4.04. The
        // solid ends at 20 and would show a growth of 17 if it counted.
        Clip held = clipOf(ClipKind::video, project, 1, c.growth);
        held.freeze = c.frozen;
        Clip rest = clipOf(ClipKind::video, project, 1 + c.growth, 2);
        Clip solid = clipOf(ClipKind::solid, project, 0, 20);  // not a video: its end does not count
        project.clips = SharedList<Clip>{held, rest, solid};
        EXPECT_EQ(freezeHolds(project, endBefore), c.holds) << c.growth << " frozen=" << c.frozen;
    }
    Project empty;
    EXPECT_EQ(latestVideoEnd(empty), std::nullopt);
    EXPECT_FALSE(freezeHolds(empty, std::nullopt)) << "no video before or after: no growth";
}

TEST(McpMoreJudges, ReverseAndDetachNeedTheClip) {
    Project project;
    Clip video = clipOf(ClipKind::video, project, 0, 3);
    // reverse and detach are the separate answers of the two judges. lookOther makes them search
    // for an id that is not in the project.
    struct Case {
        std::optional<bool> reversed;
        std::optional<Uuid> link;
        bool lookOther, reverse, detach;
        const char* what;
    };
    // A clip counts as detached when it has no link, and as reversed when the flag is set and
    // true. The last row holds a clip that meets both conditions, yet both answers are false
    // because the id looked up is another one: an absent clip must not pass for a detached one.
    const Case cases[] = {
        {true, std::nullopt, false, true, true, "reversed and detached"},
        {std::nullopt, Uuid::random(), false, false, false, "neither"},
        {false, std::nullopt, false, false, true, "reversed set false"},
        {true, std::nullopt, true, false, false, "the clip is gone"},
    };
    for (const Case& c : cases) {
        video.reversed = c.reversed;
        video.linkID = c.link;
        project.clips = SharedList<Clip>{video};
        const std::optional<Uuid> looked = c.lookOther ? Uuid::random() : video.id;
        EXPECT_EQ(reverseHolds(project, looked), c.reverse) << c.what;
        EXPECT_EQ(detachHolds(project, looked), c.detach) << c.what;
    }
    EXPECT_FALSE(reverseHolds(project, std::nullopt)) << "an id that was no UUID";
    EXPECT_FALSE(detachHolds(project, std::nullopt)) << "an id that was no UUID names no detached clip";
}

TEST(McpMoreJudges, DuplicateAndTrack) {
    struct Case {
        ClipKind kind;
        double start;
        bool holds;
    };
    // The copy is expected at 12 s: a start 0.01 early passes and one 0.03 late fails. The solid
    // and the title sit at exactly 12 s, so their kind is what rejects them.
    for (const Case& c : {Case{ClipKind::video, 11.99, true}, Case{ClipKind::video, 12.03, false},
                          Case{ClipKind::solid, 12.0, false}, Case{ClipKind::text, 12.0, false}}) {
        Project project;
        project.clips = SharedList<Clip>{clipOf(c.kind, project, c.start, 3)};
        EXPECT_EQ(duplicateHolds(project), c.holds) << c.start;
    }

    struct TrackCase {
        bool muted;
        double gain;
        bool holds;
    };
    // The track must be muted and have a gain of -3 dB, with no room even for 0.01 dB. Each
    // failing row breaks one of the two conditions.
    for (const TrackCase& c :
         {TrackCase{true, -3.0, true}, TrackCase{false, -3.0, false}, TrackCase{true, -2.99, false}}) {
        Project project;
        project.audioTracks.edit(0).muted = c.muted;
        project.audioTracks.edit(0).gainDB = c.gain;
        EXPECT_EQ(trackHolds(project), c.holds) << c.muted << " " << c.gain;
    }
    Project second;
    second.audioTracks.edit(1).muted = true;
    second.audioTracks.edit(1).gainDB = -3.0;
    EXPECT_FALSE(trackHolds(second)) << "only the first audio track counts";
    // With no audio track at all, the judge must answer false rather than reach for a first track.
    Project none;
    none.audioTracks = SharedList<Track>{};
    EXPECT_FALSE(trackHolds(none));
}

TEST(McpMoreJudges, SearchFindsNothingAndRefusesNoWords) {
    const std::optional<std::string> refused = "Give shows and/or said.";
    // first is the answer of the first search, empty if that call failed. second is the refusal
    // text of the second search, empty if that call gave an answer instead.
    struct Case {
        std::optional<Json> first;
        std::optional<std::string> second;
        bool holds;
        const char* what;
    };
    // Braces around a name and value pair make a JSON object, while lists are spelled out with
    // Json::array so that an empty one is not taken for something else. The rows also cover
    // answers of the wrong shape, which must give false and not an exception.
    const Case cases[] = {
        {Json{{"found", Json::array()}}, refused, true, "nothing found, then refused"},
        {Json{{"found", Json::array({Json{{"asset_id", "x"}}})}}, refused, false, "one found"},
        {Json{{"matches", Json::array()}}, refused, false, "no found"},
        {Json{{"found", "none"}}, refused, false, "found not a list"},
        {Json::array(), refused, false, "a list answer"},
        {std::nullopt, refused, false, "the first call failed"},
        {Json{{"found", Json::array()}}, std::nullopt, false, "the second call answered"},
    };
    for (const Case& c : cases) EXPECT_EQ(searchHolds(c.first, c.second), c.holds) << c.what;
}

// An output folder "out", a sibling whose name begins alike ("out-old"), and a link to "out".
class ExportedFiles : public ::testing::Test {
protected:
    // Runs before each test on a fresh temporary folder, so files from one test are not seen by
    // the other. The sibling catches a comparison of paths by their leading text, and the link
    // gives the output folder a second name that has to be resolved to the same place.
    void SetUp() override {
        fs::create_directories(out / "sub");
        fs::create_directories(old);
        fs::create_directory_symlink(out, root / "link-to-out");
    }
    fs::path file(const fs::path& path, const std::string& bytes = "movie") {
        putFile(path, bytes);
        return path;
    }
    // root must stay declared before out and old: members are initialised in the order of
    // declaration, and both paths are built from it.
    TempFolder root;
    fs::path out = root / "out";
    fs::path old = root / "out-old";
};

TEST_F(ExportedFiles, ExportNeedsADoneFileInTheOutputFolder) {
    const fs::path made = file(out / "mcp-export.mp4");
    // The sibling gets a real file so that its row below fails for its folder and not because
    // nothing is there.
    file(old / "mcp-export.mp4");
    fs::create_directory(out / "folder.mp4");
    // The path is written as given, with its .. or link left in, so that resolving it is up to the
    // judge.
    const auto answer = [](const fs::path& path, const char* status) {
        return Json{{"file", path.string()}, {"size", "640×360"}, {"status", status}};
    };
    struct Case {
        ToolOutcome live;
        bool holds;
        const char* what;
    };
    // Three conditions must hold together: the status is exactly "done", the path resolves into
    // the output folder, and a regular file lies there. The row through sub/.. needs the sub
    // folder made in SetUp, because the system can resolve .. only from a folder that exists.
    const Case cases[] = {
        {{answer(made, "done"), std::nullopt}, true, "done in the folder"},
        {{answer(out / "sub/../mcp-export.mp4", "done"), std::nullopt}, true, "through .."},
        {{answer(root / "link-to-out/mcp-export.mp4", "done"), std::nullopt}, true, "through a link to the folder"},
        {{answer(made, "Done"), std::nullopt}, false, "status in another case"},
        {{answer(made, "started"), std::nullopt}, false, "not waited for"},
        {{answer(made, "still exporting; export_status says when it's done"), std::nullopt}, false, "still going"},
        {{Json{{"status", "done"}}, std::nullopt}, false, "no file"},
        {{std::nullopt, "The timeline is empty."}, false, "refused"},
        {{answer(old / "mcp-export.mp4", "done"), std::nullopt}, false, "a sibling whose name begins alike"},
        {{answer(out / "gone.mp4", "done"), std::nullopt}, false, "no file there"},
        {{answer(out / "folder.mp4", "done"), std::nullopt}, false, "a folder"},
    };
    for (const Case& c : cases) EXPECT_EQ(exportHolds(c.live, out), c.holds) << c.what;
    EXPECT_EQ(exportedPath(answer(made, "done")), made);
    // A "file" that is not a string is treated like a missing answer and gives an empty path.
    EXPECT_EQ(exportedPath(Json{{"file", 7}}), fs::path());
    EXPECT_EQ(exportedPath(std::nullopt), fs::path());
}

TEST_F(ExportedFiles, OnlyAnExportedFileInTheOutputFolderIsRemoved) {
    const fs::path outside = file(old / "mcp-export.mp4", "kept outside");
    struct Case {
        // put is run just before its own row and not when the table is built, because several rows
        // use the same name, once for a file and once for a folder.
        fs::path named;             // what the answer's "file" says
        std::function<void()> put;  // what lies there
        bool removed;
        const char* what;
    };
    const Case cases[] = {
        {out / "mcp-export.mp4", [&] { file(out / "mcp-export.mp4"); }, true, "the export"},
        {out / "mcp-export 2.mp4", [&] { file(out / "mcp-export 2.mp4"); }, true, "a free name"},
        {out / "sub/../mcp-export.mp4", [&] { file(out / "mcp-export.mp4"); }, true, "named through .."},
        {out / "mcp-export.mp4",
         [&] {
             // The folder gets a file inside, so removing it with its contents would be a visible
             // loss, not just the disappearance of an empty folder.
             fs::create_directory(out / "mcp-export.mp4");
             file(out / "mcp-export.mp4/inside.txt");
         },
         false, "a folder planted under the name"},
        {old / "mcp-export.mp4", [] {}, false, "a file outside the output folder"},
        {out, [] {}, false, "the output folder itself"},
        {out / "selftest.lumi", [&] { file(out / "selftest.lumi"); }, false, "another file of the folder"},
        {out / "sub/mcp-export.mp4", [&] { file(out / "sub/mcp-export.mp4"); }, false, "in a folder inside"},
        {out / "mcp-export-link.mp4", [&] { fs::create_symlink(outside, out / "mcp-export-link.mp4"); }, false,
         "a link to a file outside"},
        {fs::path(), [] {}, false, "no file named"},
    };
    for (const Case& c : cases) {
        c.put();
        std::error_code error;
        // symlink_status looks at the link itself and does not follow it, so the link row checks
        // that the link stays, whatever it points to. The error code keeps the empty path from
        // throwing: it simply counts as not there.
        const bool thereBefore = fs::exists(fs::symlink_status(c.named, error));
        EXPECT_EQ(removeExportedFile(c.named, out), c.removed) << c.what;
        // What was there must be gone exactly when removal was expected. For the row without a
        // name, nothing was there before, so nothing is expected afterwards either.
        EXPECT_EQ(fs::exists(fs::symlink_status(c.named, error)), thereBefore && !c.removed) << c.what;
        EXPECT_TRUE(fs::is_directory(out)) << c.what;
        EXPECT_EQ(contentsOf(outside), "kept outside") << c.what;
        // Clears the shared name for the next row, the planted folder and its contents included.
        // It does nothing if the name is already free. The outcome was checked above, so this
        // cannot hide a wrong removal.
        fs::remove_all(out / "mcp-export.mp4", error);
    }
    // These two come from rows where removal is refused, and the clearing above does not touch
    // them, so they must have outlasted all later rows.
    EXPECT_TRUE(fs::exists(out / "selftest.lumi"));
    EXPECT_TRUE(fs::exists(out / "sub/mcp-export.mp4"));
}

TEST(McpMoreJudges, UndoLeavesTheEmptyTimelineItStartedFrom) {
    EXPECT_TRUE(undoHolds(Project{}));
    Project clip;
    clip.clips = SharedList<Clip>{clipOf(ClipKind::video, clip, 0, 3)};
    EXPECT_FALSE(undoHolds(clip));
    // Undo has to bring back the unset list. Setting an empty one leaves a project that looks the
    // same on the timeline but is not the state it started from.
    Project emptyMarkers;
    emptyMarkers.markers = SharedList<Marker>{};
    EXPECT_FALSE(undoHolds(emptyMarkers)) << "an empty marker list is not none";
    Project range;
    range.inPoint = 0.5;
    range.outPoint = 2.5;
    EXPECT_FALSE(undoHolds(range));
}

TEST(McpMoreLine, EntriesInPlainStringOrder) {
    // No checks at all counts as a failure, and the line then ends in the space after FAIL.
    EXPECT_EQ(mcpMoreLine({}), "MCP MORE FAIL ");
    EXPECT_FALSE(mcpMorePasses({}));
    // Given out of order on purpose, as the line must come out sorted by name. captions comes
    // before captions_off because a name sorts ahead of a longer one that begins with it.
    const McpMoreChecks passing{{"captions_off", true}, {"undo", true}, {"captions", true}, {"bad_font", true}};
    EXPECT_EQ(mcpMoreLine(passing), "MCP MORE OK bad_font=true captions=true captions_off=true undo=true");
    EXPECT_TRUE(mcpMorePasses(passing));
    McpMoreChecks failing = passing;
    // One false entry turns the whole line to FAIL, while the passing entries are still listed.
    failing["export"] = false;
    EXPECT_EQ(mcpMoreLine(failing),
              "MCP MORE FAIL bad_font=true captions=true captions_off=true export=false undo=true");
    EXPECT_FALSE(mcpMorePasses(failing));
}

// Without a video that has sound and lasts 4 s no tool is called: the line has no entries.
TEST(McpMoreGroup, WithoutAGateVideoNoCallIsMade) {
    struct Case {
        std::vector<MediaAsset> assets;
        const char* what;
    };
    // Sound, length and being a video must come together in one asset. In the third row there is
    // sound in an audio file and a picture in a silent video, and the two must not be added up.
    const Case cases[] = {
        {{sampleAsset(MediaKind::video, 6, false)}, "a silent video"},
        {{sampleAsset(MediaKind::video, 3.99, true)}, "a video with sound shorter than 4 s"},
        {{sampleAsset(MediaKind::audio, 6, true), sampleAsset(MediaKind::video, 2, false)},
         "sound only in an audio file"},
        {{}, "no media"},
    };
    useProgramTools();
    for (const Case& c : cases) {
        TempFolder out;
        CollectedRun collected("/nowhere", out.path(), SelfTestServices{});
        // The assets are put in directly, without an import, so no media files are needed for this
        // test.
        collected.run.project.assets.assign(c.assets);
        runMcpMoreGroup(collected.run);
        // The group still writes its line and counts as failed, so a run without a suitable video
        // cannot be mistaken for a pass.
        EXPECT_EQ(collected.lines, std::vector<std::string>{"MCP MORE FAIL "}) << c.what;
        EXPECT_FALSE(collected.run.allPassed()) << c.what;
        EXPECT_TRUE(out.entries().empty()) << c.what;
    }
}

// The whole group on a silent video and a short speaking one (the gate, though second): every check
// passes, and of the export only a folder planted under its name is left.
TEST(McpMoreGroup, PassesOnASpeakingVideo) {
    useProgramTools();
    // The tools wait for the transcript and the export as long as they take.
    struct UnhurriedTools {
        // The waits live in a shared object that outlasts this test, so the old values are kept
        // here and put back by the destructor, also when an ASSERT leaves the test early. They are
        // read before the constructor body overwrites them, because members are initialised first.
        MCPToolSeams& seams = MCPToolSeams::shared();
        const double transcriptWait = seams.transcriptWait;
        const std::chrono::milliseconds exportWait = seams.exportWait;
        UnhurriedTools() {
            // This wait is a plain number of seconds, unlike the export wait below, which carries
            // its unit in its type.
            seams.transcriptWait = 24 * 3600;
            seams.exportWait = std::chrono::hours(24);
        }
        ~UnhurriedTools() {
            seams.transcriptWait = transcriptWait;
            seams.exportWait = exportWait;
        }
    } unhurried;

    TempFolder media, out;
    const fs::path silent =
        makeMediaFile(media, "a_silent.mp4", joined(videoInput("testsrc", 160, 90, 25, 5), h264Options()));
    const fs::path talk =
        makeSpeechMovie(media, "b_talk.mp4", {{0.3, "Hello there, this is a short test."}, {2.5, ""}});
    ASSERT_FALSE(silent.empty());
    ASSERT_FALSE(talk.empty());
    // Since a folder takes up the export's name, the export can pass only by writing its file
    // under another name, and the removal afterwards must find that file and leave the folder
    // alone.
    fs::create_directory(out / "mcp-export.mp4");
    putFile(out / "mcp-export.mp4/kept.txt", "planted");

    CollectedRun collected(media.path(), out.path(), SelfTestServices{});
    for (const fs::path& file : {silent, talk}) {
        const auto imported = importInTime(collected.run.media(), file, std::chrono::hours(1));
        // Both layers of the result are checked, because the next line dereferences it twice.
        ASSERT_TRUE(imported && *imported) << file;
        collected.run.project.assets.push_back(**imported);
    }
    // Index 1 is the speaking video, as the files are imported in the order of the list above. If
    // it were shorter than 4 s the group would make no calls, so the test stops here with a
    // clearer cause.
    ASSERT_GE(collected.run.project.assets[1].endSecond, 4.0);
    runMcpMoreGroup(collected.run);

    // The whole line is compared, so adding, renaming or dropping a check in the group means
    // changing this text too, with the names kept in sorted order.
    EXPECT_EQ(collected.lines,
              std::vector<std::string>{
                  "MCP MORE OK bad_font=true captions=true captions_off=true delete=true detach=true duplicate=true "
                  "export=true export_refused_in_magic=true freeze=true in_out=true markers=true reverse=true "
                  "search=true solid=true title=true track=true transform=true undo=true"});
    EXPECT_TRUE(collected.run.allPassed());
    EXPECT_EQ(out.entries(), std::vector<std::string>{"mcp-export.mp4"})
        << "the export went, the planted folder stayed";
    EXPECT_EQ(contentsOf(out / "mcp-export.mp4/kept.txt"), "planted");
    // The captions were made from what the recogniser heard in the clip's 3 s.
    const auto heard = Transcripts::shared().transcript(talk.string());
    // Asserted step by step, since reading the first word needs both a transcript and at least one
    // word in it.
    ASSERT_TRUE(heard);
    ASSERT_FALSE(heard->words.empty());
    // A first word that began at 3 s or later would lie outside the captioned clip and could not
    // have given it any captions.
    EXPECT_LT(heard->words.front().start, 3.0);
}

}  // namespace
}  // namespace lumivane
