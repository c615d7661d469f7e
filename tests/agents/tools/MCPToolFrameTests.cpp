// The call frame: dispatch, draft counting and refusals, the argument readers' sentences, the result
// forms, the agent colour and the reveal of live edits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "agents/tools/AgentColor.h"
#include "agents/tools/MCPToolCatalogue.h"
#include "agents/tools/MCPToolFrame.h"
#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Frame = MCPToolFrame;

// The same draft is passed through a row of refused calls, so the counts checked here build on one
// another and depend on the order of the calls.
TEST(MCPToolFrame, DispatchCountsDraftCallsAndRefusesLiveOnlyToolsFirst) {
    ToolFixture f;
    EXPECT_EQ(refusalOf(f.call("")), "No tool called .");
    EXPECT_EQ(refusalOf(f.call("Get_Project")), "No tool called Get_Project.") << "names match exactly";

    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    EXPECT_EQ(refusalOf(f.call("import_media", {}, draft)), "import_media isn't available while making a Magic edit.");
    // The call is counted and its name kept although it was refused.
    EXPECT_EQ(draft->calls(), 1);
    EXPECT_EQ(draft->lastTool(), "import_media");
    EXPECT_EQ(refusalOf(f.call("nope", {}, draft)), "No tool called nope.");
    EXPECT_EQ(draft->calls(), 2) << "a name that is no tool still counts";
    // Export has a sentence of its own, which points to the person; the two tools after it share
    // the general one.
    EXPECT_EQ(refusalOf(f.call("export", {{"wait", true}}, draft)),
              "export isn't available while making a Magic edit; the person can export it when it's done.");
    for (const std::string tool : {"auto_edit", "save_project"})
        EXPECT_EQ(refusalOf(f.call(tool, {}, draft)), tool + " isn't available while making a Magic edit.");
    // The five are import_media, nope, export, auto_edit and save_project. Being refused, they
    // leave no step in the draft.
    EXPECT_EQ(draft->calls(), 5);
    EXPECT_TRUE(draft->steps().empty());
    draft->close();

    // Every tool of the catalogue has its handler; a name without one would answer the pending sentence.
    for (const auto& entry : MCPToolCatalogue::toolList()) EXPECT_FALSE(MCPTools::isPending(entry["name"].get<std::string>())) << entry["name"];
    // Without this check the loop above would also pass if isPending answered false to whatever it
    // was given.
    EXPECT_TRUE(MCPTools::isPending("nope"));
    // No draft is passed, so this is not the draft's refusal. The tool has its handler, but this
    // test sets no seams.startMagicRun for it to start.
    EXPECT_EQ(refusalOf(f.call("auto_edit")), "auto_edit isn't available in this build yet.") << "no assistant run";
}

TEST(MCPToolFrame, ReadersAndTheirSentences) {
    Sketch s;
    const Uuid beach = s.asset(MediaKind::video, 10, "beach");
    const Uuid lockedClip = s.add(ClipKind::solid, s.v(2), 0, 2).id;
    // The lock comes after the solid is placed, so V2 holds a clip that can be found by its id and
    // still be refused.
    s.lock(s.v(2));
    const Project& p = s.project;
    // A reader that takes a bad argument gives "accepted", which shows up as a mismatch with the
    // expected sentence. Exceptions of other types pass through and fail the test.
    const auto refusal = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const MCPToolError& e) {
            return e.message;
        }
        return std::string("accepted");
    };

    // Numbers: a JSON number of either kind; a text, null or a list counts as absent.
    const nlohmann::json args = {{"whole", 2}, {"half", 2.5}, {"text", "2.5"}, {"none", nullptr}, {"list", {1}}};
    EXPECT_EQ(Frame::numberArgument("whole", args), 2.0);
    EXPECT_EQ(Frame::numberArgument("half", args), 2.5);
    for (const char* key : {"text", "none", "list", "missing"}) EXPECT_FALSE(Frame::numberArgument(key, args)) << key;
    // The reader for a needed time throws where numberArgument gives nothing, and its sentence
    // begins with the key it was asked for, here "text".
    EXPECT_EQ(refusal([&] { Frame::secondsArgument(args, "text"); }), "text is needed, in seconds.");
    // A whole value written as a decimal is taken, 720.0 as 720, but 720.5 is not rounded: it
    // counts as absent.
    EXPECT_EQ(Frame::integerArgument({{"h", 720.0}}, "h"), 720);
    EXPECT_FALSE(Frame::integerArgument({{"h", 720.5}}, "h"));
    EXPECT_FALSE(Frame::integerArgument({{"h", "720"}}, "h"));

    // Library items: by id in either case or by exact name.
    const std::string id = beach.string();
    EXPECT_EQ(Frame::assetArgument({{"asset_id", QString::fromStdString(id).toLower().toStdString()}}, p).id, beach);
    EXPECT_EQ(Frame::assetArgument({{"asset_id", "beach"}}, p).id, beach);
    EXPECT_EQ(refusal([&] { Frame::assetArgument({{"asset_id", 7}}, p); }), "asset_id is needed (see list_media).");
    EXPECT_EQ(refusal([&] { Frame::assetArgument(nlohmann::json::object(), p); }), "asset_id is needed (see list_media).");
    // Without its hyphens the id matches neither as an id nor as a name, and the refusal repeats
    // the text as it was given.
    std::string bare = id;
    bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
    EXPECT_EQ(refusal([&] { Frame::assetArgument({{"asset_id", bare}}, p); }),
              "No library item with id " + bare + ". list_media has them.");

    // Clips.
    EXPECT_EQ(refusal([&] { Frame::clipArgument({{"clip_id", "abc"}}, p); }), "No clip with id abc. get_project has them.");
    // A value of the wrong type is refused as missing, while a text that matches nothing is
    // refused as unknown and quoted.
    EXPECT_EQ(refusal([&] { Frame::clipArgument({{"clip_id", 3}}, p); }), "clip_id is needed (see get_project).");
    EXPECT_EQ(refusal([&] { Frame::clipArgument({{"clip_id", lockedClip.string()}}, p); }), "That clip is on a locked track.");

    // Tracks.
    EXPECT_EQ(Frame::trackArgument(" v1\t", false, p), s.v(1));
    EXPECT_EQ(Frame::trackArgument("a2", true, p), s.a(2));
    // The cases fail at different points: V0 because numbers start at 1, A1 because its letter is
    // for the other kind, V3 because it is well formed but beyond the 2 tracks, and v2 because the
    // track is found but locked. That last sentence names the track in its clean form, V2.
    const struct {
        std::string text;
        bool audio;
        std::string sentence;
    } tracks[] = {
        {"V0", false, "V0 isn't a video track (V1, V2\u2026)."},
        {"V", false, "V isn't a video track (V1, V2\u2026)."},
        {"A1", false, "A1 isn't a video track (V1, V2\u2026)."},
        {"track two", false, "track two isn't a video track (V1, V2\u2026)."},
        {"V1", true, "V1 isn't a audio track (A1, A2\u2026)."},
        {"V3", false, "There's no V3; there are 2. add_track adds one."},
        {" v2 ", false, "V2 is locked."},
    };
    for (const auto& t : tracks) EXPECT_EQ(refusal([&] { Frame::trackArgument(t.text, t.audio, p); }), t.sentence) << t.text;

    // Colours.
    for (const char* same : {"#ff4a1c", "FF4A1C", " #FF4A1C\t"}) {
        const nlohmann::json value = same;
        const auto colour = Frame::colorArgument(&value);
        ASSERT_TRUE(colour) << same;
        // The comparison is exact, so the expected channels are written as the same divisions by
        // 255; 0x4A is 74, and 74 / 255 is about 0.29. Alpha is 1, as the text carries none.
        EXPECT_EQ(*colour, (RGBA{255 / 255.0, 0x4A / 255.0, 0x1C / 255.0, 1})) << same;
    }
    // These have too few digits, too many digits, no hex form, and one hash too many.
    for (const char* bad : {"#FFF", "#FF4A1C0", "red", "##FF4A1C"}) {
        const nlohmann::json value = bad;
        EXPECT_EQ(refusal([&] { Frame::colorArgument(&value); }), "Colours are hex, like #FF4A1C.") << bad;
    }
    // The same colour as a number counts as absent, like a null pointer: the reader returns
    // nothing and doesn't throw, unlike for a malformed text.
    const nlohmann::json number = 0xFF4A1C;
    EXPECT_FALSE(Frame::colorArgument(&number));
    EXPECT_FALSE(Frame::colorArgument(nullptr));

    EXPECT_EQ(Frame::trackName(s.a(2), p), "A2");
    // An id that belongs to no track gives a question mark, so text can still be built from it.
    EXPECT_EQ(Frame::trackName(Uuid::random(), p), "?");
}

TEST(MCPToolFrame, ArgumentsOfAnotherTypeCountAsAbsentThroughTheTools) {
    ToolFixture f;
    Sketch s;
    s.add(ClipKind::video, s.v(1), 0, 4, s.asset(MediaKind::video, 10, "beach"));
    f.load(s.project);
    // A time given as text or null is no time; a word outside a list takes the default.
    EXPECT_EQ(refusalOf(f.call("set_marker", {{"time", "2.5"}})), "time is needed for a new marker.");
    EXPECT_EQ(refusalOf(f.call("set_marker", {{"time", nullptr}})), "time is needed for a new marker.");
    EXPECT_EQ(refusalOf(f.call("playback", {{"action", "seek"}, {"time", "5"}})), "time is needed, in seconds.");
    // The words of a list match by exact case, so "Audio" falls back to a video track. The project
    // already has two of those, hence V3, and the next call finds V3 in place and adds V4.
    EXPECT_EQ(textOf(f.call("add_track", {{"kind", "Audio"}})), "Added V3.");
    EXPECT_EQ(textOf(f.call("add_track", {{"kind", 1}})), "Added V4.");
    // All three arguments have the wrong type, yet the call succeeds because add_solid requires
    // none: the colour falls back to black and the start to 0.
    const auto solid = jsonOf(f.call("add_solid", {{"color", 12}, {"track", 2}, {"start", "9"}}));
    EXPECT_EQ(solid[0]["color"], "#000000");
    EXPECT_EQ(solid[0]["start"], 0);
}

TEST(MCPToolFrame, JsonResultsAreSortedIndentedAndKeepEverythingButNonFiniteNumbers) {
    // The keys are out of order on purpose, at both levels, to show the sorting. JSON has no form
    // for NaN or infinity, so they become null and their key or place in the list stays.
    const nlohmann::json value = {{"b", 1}, {"a", std::numeric_limits<double>::quiet_NaN()}, {"c", {{"z", 2.5}, {"y", "é"}}}};
    const std::string text = Frame::jsonContent(value)[0]["text"];
    EXPECT_EQ(text, "{\n  \"a\": null,\n  \"b\": 1,\n  \"c\": {\n    \"y\": \"\u00E9\",\n    \"z\": 2.5\n  }\n}");
    EXPECT_EQ(Frame::jsonContent(nlohmann::json::array({std::numeric_limits<double>::infinity(), 1}))[0]["text"],
              "[\n  null,\n  1\n]");

    // A double of 3.0 would print as "3.0", so a plain "3" shows that whole results are turned
    // into integers.
    EXPECT_EQ(Frame::threeDecimals(3.0).dump(), "3");
    EXPECT_EQ(Frame::threeDecimals(12.5).dump(), "12.5");
    // 0.0416 is 41.6 thousandths, rounded to 42. Below, 1.0004 rounds to 1000 thousandths and
    // prints as 1, and -0.0001 rounds to zero and must lose its sign.
    EXPECT_EQ(Frame::threeDecimals(0.0416).dump(), "0.042");
    EXPECT_EQ(Frame::threeDecimals(1.0004).dump(), "1");
    EXPECT_EQ(Frame::threeDecimals(-0.0001).dump(), "0");
    EXPECT_EQ(Frame::plainNumber(30).dump(), "30");
    EXPECT_EQ(Frame::plainNumber(29.97).dump(), "29.97");
    // Unlike the two functions above, numberText gives the text itself, for use in sentences.
    EXPECT_EQ(Frame::numberText(10), "10");
    EXPECT_EQ(Frame::numberText(5.5), "5.5");
    EXPECT_EQ(Frame::numberText(2.0004), "2");
}

TEST(MCPToolFrame, AgentColours) {
    EXPECT_EQ(agentColor("Claude"), QColor::fromRgbF(0.85f, 0.47f, 0.34f));
    EXPECT_EQ(agentColor("Codex"), QColor::fromRgbF(0.06f, 0.64f, 0.5f));
    EXPECT_EQ(agentColor("ChatGPT"), agentColor("Codex"));
    const QColor none = agentColor("");
    // An empty name has a fixed fallback colour. QColor stores its parts as 16-bit integers, so
    // what it reads back can differ slightly from the fractions given, hence the tolerances.
    EXPECT_NEAR(none.hsvHueF(), 43.0 / 360.0, 1e-4);
    EXPECT_NEAR(none.hsvSaturationF(), 0.65, 1e-3);
    EXPECT_NEAR(none.valueF(), 0.95, 1e-3);
    EXPECT_NE(agentColor("claude"), agentColor("Claude")) << "names are compared exactly";
    // A name without a fixed colour must still get the same one on each call, or an agent's colour
    // would change between edits.
    EXPECT_EQ(agentColor("Gemini"), agentColor("Gemini"));
}

TEST(MCPToolFrame, LiveEditsAreRevealedOnTheTimeline) {
    ToolFixture f;
    Sketch s;
    // The clip runs for 300 s, well past the latest time revealed below, 70 s.
    const Uuid clip = s.add(ClipKind::solid, s.v(1), 0, 300).id;
    f.load(s.project);
    auto view = [&] { return std::pair{f.editor->view().pps(), f.editor->view().scrollX()}; };
    const double width = f.editor->view().viewWidth();
    const double pps = width / 20;  // 20 s visible

    f.editor->setViewport(pps, 0);
    // The span of 60 s doesn't fit in the 20 s shown, so the view zooms out until it does, with a
    // margin of 40 at either side. At a width of 1280 the zoom would be 1200 / 60 = 20 and the
    // scroll 200 - 40 = 160, which puts 10 s at 40 and 70 s at 1240.
    Frame::revealEdits({MagicEdit::move({clip}, 10, 70)}, *f.editor);
    const double zoom = (width - 80) / 60;
    EXPECT_NEAR(view().first, zoom, 1e-9);
    EXPECT_NEAR(view().second, zoom * 10 - 40, 1e-9);

    // The view is put back before each case, since a reveal starts from the zoom and scroll it
    // finds.
    f.editor->setViewport(pps, 0);
    // Two seconds fit at the present zoom but lie out of sight, so the view just scrolls. The
    // start lands a fifth of the way in: 4 of the 20 s shown, so the view begins at 46 s.
    Frame::revealEdits({MagicEdit::trimTail({clip}, 50, 52)}, *f.editor);
    EXPECT_NEAR(view().first, pps, 1e-9);
    EXPECT_NEAR(view().second, 50 * pps - 0.2 * width, 1e-9);

    f.editor->setViewport(pps, 0);
    // The cut at 5 s is within the 0 to 20 s shown, and the second edit brings no time that would
    // move the view. Nothing is recalculated, so the comparison can be exact.
    Frame::revealEdits({MagicEdit::blade({clip}, 5, {}, std::nullopt), MagicEdit::change("Nothing", nullptr)}, *f.editor);
    EXPECT_EQ(view(), (std::pair{pps, 0.0})) << "already visible";
}

}  // namespace
}  // namespace lumivane
