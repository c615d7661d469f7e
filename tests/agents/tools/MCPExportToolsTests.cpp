// "export" and "export_status" on the editor's own queue.
#include <gtest/gtest.h>

#include "agents/tools/MCPExportTools.h"
#include "export/ExportQueue.h"
#include "export/ExportTestSupport.h"
#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Puts a tenth of a second of solid colour on the fixture's timeline, exported into the folder returned.
std::filesystem::path loadOneSolid(ToolFixture& f) {
    // One solid needs no media file, and at 0.1 s each export queued over it is short. It also
    // brings no sound, which the refusal of the audio format relies on.
    Sketch s(30);
    s.add(ClipKind::solid, s.v(1), 0, 0.1);
    const auto out = f.folder / "out";
    // The folder has to exist before the project names it, since the expected file paths are all
    // built from it.
    std::filesystem::create_directories(out);
    s.project.exportDir = out.string();
    f.load(s.project);
    return out;
}

// The order of the calls matters: the empty timeline is refused before anything is loaded, the
// refused calls come next so that the queue can be checked as still empty, and the successful
// exports come last because each one takes a file name from those after it.
TEST(MCPExportTools, RefusalsNamesAndSizes) {
    ToolFixture f;
    EXPECT_EQ(jsonOf(f.call("export_status")),
              nlohmann::json({{"exports", nlohmann::json::array()}, {"note", "Nothing exporting, and nothing finished recently."}}));
    EXPECT_EQ(refusalOf(f.call("export")), "The timeline is empty.");

    const auto out = loadOneSolid(f);
    // Each row changes one argument of an otherwise acceptable call. Loudness is tried just
    // outside both ends of its range, -4 and -41. The audio format is refused because the solid
    // has no sound, and range_only because no in or out point was set.
    const struct {
        nlohmann::json arguments;
        std::string refusal;
    } refusals[] = {
        {{{"height", 100}}, "height is 144\u20264320."},
        {{{"height", 5000}}, "height is 144\u20264320."},
        {{{"shape", "wide"}}, "shape is original, vertical, square or portrait."},
        {{{"loudness", -4}}, "loudness is a LUFS target, -40\u2026-5 (like -14)."},
        {{{"loudness", -41}}, "loudness is a LUFS target, -40\u2026-5 (like -14)."},
        {{{"range_only", true}}, "There's no in/out range; set_in_out sets one."},
        {{{"format", "audio"}}, "There's no sound on the timeline."},
    };
    for (const auto& r : refusals) EXPECT_EQ(refusalOf(f.call("export", r.arguments)), r.refusal) << r.arguments.dump();
    EXPECT_TRUE(f.editor->exports().items().empty()) << "nothing is queued by a refused call";

    // The name loses its outer spaces and has "/" and ":" turned into hyphens. Range_only given as
    // text counts as absent: as true it would be refused here, as in the table above.
    const auto first = jsonOf(f.call("export", {{"shape", "vertical"}, {"name", "  a/b:c "}, {"range_only", "yes"}}));
    EXPECT_EQ(first["size"], "1080\u00D71920");
    EXPECT_EQ(first["status"], "started");
    EXPECT_EQ(first["file"], (out / "a-b-c.mp4").string());
    // This name is already in its cleaned form, and it meets the file of the first export, whose
    // name was cleaned into the same thing. The comparison is therefore made on cleaned names.
    const auto second = jsonOf(f.call("export", {{"shape", "vertical"}, {"name", "a-b-c"}, {"height", 720.5}}));
    EXPECT_EQ(second["size"], "1080\u00D71920") << "a height that is not whole counts as absent";
    EXPECT_EQ(second["file"], (out / "a-b-c 2.mp4").string()) << "a queued export's file is taken";
    // For a vertical shape, height sets the shorter side: 720 gives 720×1280. A format that isn't
    // known is not refused but exported as mp4, and a call without a name takes "Untitled".
    const auto third = jsonOf(f.call("export", {{"shape", "vertical"}, {"height", 720}, {"format", "mov"}}));
    EXPECT_EQ(third["size"], "720\u00D71280");
    EXPECT_EQ(third["file"], (out / "Untitled.mp4").string());

    // The three exports are listed in the order they were asked for, with the first at index 0.
    const auto status = jsonOf(f.call("export_status"))["exports"];
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[0]["file"], first["file"]);
}

// Mended: the name cannot leave the folder, hide the file or carry control characters.
TEST(MCPExportTools, NamesAreCleaned) {
    // Separators and control characters become hyphens and leading dots are dropped.
    // "../../etc/passwd" turns into "..-..-etc-passwd" and then, without its first two dots,
    // "-..-etc-passwd". A name with nothing left, such as "..", takes the fallback passed as the
    // second argument.
    const struct {
        std::string given;
        std::string file;
    } names[] = {
        {"  a/b:c ", "a-b-c"}, {"   ", "Untitled"}, {"..", "Untitled"}, {"../../etc/passwd", "-..-etc-passwd"},
        {".hidden", "hidden"}, {"tab\there\x01", "tab-here-"}, {"Caf\u00E9 \u2014 cut", "Caf\u00E9 \u2014 cut"},
    };
    for (const auto& n : names) EXPECT_EQ(MCPExportTools::cleanedName(n.given, "Untitled"), n.file) << n.given;
}

// Every kind of white space and line break around the name goes, not only ASCII's; inside it stays, and
// characters that only look empty (zero-width ones) are kept.
TEST(MCPExportTools, NamesAreTrimmedOfUnicodeWhiteSpaceAndLineBreaks) {
    ToolFixture f;
    const auto out = loadOneSolid(f);
    // The cleaned names must differ from one another. Every row is also exported into the same
    // folder, where a repeated name would come back with a number added and fail the comparison.
    const struct {
        const char* what;
        std::string given;
        std::string file;
    } names[] = {
        {"tabs and newlines", "\t\r\nTabbed\n\t", "Tabbed"},
        {"no-break spaces", "\u00A0No break\u00A0\u00A0", "No break"},
        {"line and paragraph separators", "\u2028Lines\u2029", "Lines"},
        {"ideographic and narrow spaces", "\u3000\u202FWide\u205F\u3000", "Wide"},
        {"next line and ogham space", "\u0085\u1680Old\u0085", "Old"},
        {"en to hair spaces", "\u2000\u2005\u200ASpaced\u2009", "Spaced"},
        {"kept inside", "Two\u00A0words\u2028here", "Two\u00A0words\u2028here"},
        {"zero-width characters are no white space", "\uFEFFMarked\u200B", "\uFEFFMarked\u200B"},
        {"nothing but white space", "\u00A0\u2028\u3000\u2029\t", "Untitled"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        EXPECT_EQ(MCPExportTools::cleanedName(n.given, "Untitled"), n.file);
        // The same name goes through the tool as well, which shows that the export uses the
        // cleaning tested directly above and that the characters survive the JSON arguments.
        EXPECT_EQ(jsonOf(f.call("export", {{"name", n.given}}))["file"], (out / (n.file + ".mp4")).string());
    }
    // A byte that begins no character (a name from somewhere other than JSON) is kept, not taken for a space.
    EXPECT_EQ(MCPExportTools::cleanedName("\xA0" "Stray\u00A0", "Untitled"), "\xA0" "Stray");
}

// With wait set, the answer comes once the export is over, so its status is "done" instead of
// "started" and the file can be looked for on disk straight away.
TEST(MCPExportTools, WaitingExportsFinishUnderFreeNames) {
    ToolFixture f;
    MediaFixtures fixtures;
    Project project = generatedProject(fixtures, f.editor->media());
    const auto out = f.folder / "exports";
    std::filesystem::create_directories(out);
    project.exportDir = out.string();
    f.load(project);
    const auto done = jsonOf(f.call("export", {{"name", "Cut"}, {"wait", true}}));
    EXPECT_EQ(done["status"], "done") << done.dump();
    EXPECT_EQ(done["file"], (out / "Cut.mp4").string());
    EXPECT_EQ(done["size"], "160\u00D7120");
    EXPECT_TRUE(std::filesystem::exists(out / "Cut.mp4"));
    // The audio export gets "Cut.wav" without a number although "Cut.mp4" exists: a name is taken
    // only together with its extension. Its size is the word "audio", as it has no picture.
    const auto again = jsonOf(f.call("export", {{"name", "Cut"}, {"wait", true}, {"format", "audio"}}));
    EXPECT_EQ(again["status"], "done");
    EXPECT_EQ(again["file"], (out / "Cut.wav").string());
    EXPECT_EQ(again["size"], "audio");
    // The finished "Cut.mp4" still holds its name, so the next video export of that name is
    // numbered instead of overwriting it.
    EXPECT_EQ(jsonOf(f.call("export", {{"name", "Cut"}, {"wait", true}}))["file"], (out / "Cut 2.mp4").string());
    EXPECT_EQ(jsonOf(f.call("export_status"))["exports"][0]["status"], "done");
}

// Mended: media whose file is gone reached no agent, and an export over it was reported done. list_media
// and get_project mark it, and the export, made all the same, says which files are missing and where it
// is black or silent.
TEST(MCPExportTools, MediaWhoseFileIsGoneIsMarkedAndNamedByTheExport) {
    ToolFixture f;
    MediaFixtures fixtures;
    Project project = generatedProject(fixtures, f.editor->media());
    // The lost item is a copy of a real one with its own id, name and path, so it keeps a
    // plausible duration and differs only in that no file was ever made at its path.
    const MediaAsset present = project.assets[0];
    MediaAsset gone = present;
    gone.id = Uuid::random();
    gone.name = "b";
    gone.path = (f.folder / "b.mp4").string();
    project.assets.push_back(gone);
    // The clip lies at 2 to 4 s of the timeline, and these are the numbers expected in the spans
    // and in the note.
    Clip b = videoClip(project, gone.id, 2, 2, 0);
    project.clips.push_back(b);
    const auto out = f.folder / "exports";
    std::filesystem::create_directories(out);
    project.exportDir = out.string();
    f.load(project);

    const auto media = jsonOf(f.call("list_media"));
    ASSERT_EQ(media.size(), 2u);
    EXPECT_FALSE(media[0].contains("missing"));
    EXPECT_EQ(media[1].value("missing", false), true);
    EXPECT_EQ(media[1]["duration"], 2) << "the other keys stay as they were";
    const auto clips = jsonOf(f.call("get_project"))["clips"];
    ASSERT_EQ(clips.size(), 3u);
    // An absent key reads as false here, so the check holds both ways: clips of the lost item are
    // marked and the others are not.
    for (const auto& clip : clips)
        EXPECT_EQ(clip.value("missing", false), clip["asset_id"] == gone.id.string()) << clip.dump();

    const nlohmann::json lost = nlohmann::json::array(
        {{{"asset_id", gone.id.string()}, {"name", "b"}, {"path", gone.path}, {"spans", {{2, 4}}}}});
    const auto done = jsonOf(f.call("export", {{"name", "Cut"}, {"wait", true}}));
    EXPECT_EQ(done["status"], "done") << done.dump();
    EXPECT_EQ(done["missing_media"], lost);
    EXPECT_EQ(done["note"], "b.mp4 is missing, so the export is black or silent at 2\u20134 s.");
    EXPECT_TRUE(std::filesystem::exists(out / "Cut.mp4"));

    // Only what the range exports counts, in the exported file's time.
    ASSERT_TRUE(f.call("set_in_out", {{"in", 3}, {"out", 4}}).ok());
    // The range 3 to 4 s cuts the lost clip's 2 to 4 s down to its last second. Counted from the
    // in point that is 3 - 3 = 0 to 4 - 3 = 1.
    const auto range = jsonOf(f.call("export", {{"range_only", true}}));
    ASSERT_TRUE(range.contains("missing_media")) << range.dump();
    EXPECT_EQ(range["missing_media"][0]["spans"], nlohmann::json({{0, 1}})) << range.dump();
    ASSERT_TRUE(f.call("set_in_out", {{"in", 0}, {"out", 1}}).ok());
    // This range ends at 1 s, before the lost clip begins at 2 s, so both keys are left out
    // altogether instead of being sent empty.
    const auto clear = jsonOf(f.call("export", {{"range_only", true}}));
    EXPECT_FALSE(clear.contains("missing_media")) << clear.dump();
    EXPECT_FALSE(clear.contains("note"));
}

}  // namespace
}  // namespace lumivane
