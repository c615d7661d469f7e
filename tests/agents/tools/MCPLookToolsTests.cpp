// "set_grade", "set_transform" and "set_title_style", live and on a draft.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <QFontDatabase>

#include <algorithm>
#include <fstream>

#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A valid 2×2×2 .cube file.
void writeCube(const std::filesystem::path& path) {
    // An ofstream doesn't create missing folders, so the parents are made first. Calling this
    // again for a folder that already exists does no harm.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path);
    out << "LUT_3D_SIZE 2\n";
    // Red is the innermost loop because a .cube table lists its rows with red changing fastest.
    // The eight rows run 0 0 0, 1 0 0, 0 1 0 and so on to 1 1 1, so each corner maps to itself.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) out << r << " " << g << " " << b << "\n";
}

// Each onBothSides call is handed s.project again, so no case builds on the one before it. The
// first call gives the title an exposure, yet the tint case further down still expects the title's
// exposure at its default.
TEST(MCPGradeTool, LooksKnobsAndRefusals) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 20, "beach");
    const Uuid interview = s.asset(MediaKind::audio, 20, "Interview");
    // The reference is used and its id copied out before the next add, so nothing here relies on
    // it staying valid while the clip list grows.
    Clip& graded = s.add(ClipKind::video, s.v(1), 0, 4, beach);
    graded.grade = ColorGrade{"Mono"};
    const Uuid picture = graded.id;
    const Uuid title = s.add(ClipKind::text, s.v(2), 0, 4).id;
    const Uuid sound = s.add(ClipKind::audio, s.a(1), 0, 4, interview).id;

    // All four numbers are out of range and are pulled to the nearest limit instead of being
    // refused: exposure 5 becomes 2, saturation -150 becomes -100, temperature 80 becomes 50 and
    // look_intensity 1.5 becomes 1. No look is given, so the picture keeps Mono. The answer has
    // one entry per clip.
    onBothSides(f, s.project, "set_grade",
                {{"clip_ids", {picture.string(), title.string()}}, {"exposure", 5}, {"saturation", -150}, {"temperature", 80},
                 {"look_intensity", 1.5}},
                [&](const Side& side) {
                    const ColorGrade g = *clip(side.after, picture)->grade;
                    EXPECT_EQ(g.exposure, 2);
                    EXPECT_EQ(g.saturation, -100);
                    EXPECT_EQ(g.temperature, 50);
                    EXPECT_EQ(g.lookIntensity, 1);
                    EXPECT_EQ(g.look, "Mono");
                    EXPECT_EQ(jsonOf(side.outcome).size(), 2u);
                });
    // A single clip_id works as well as clip_ids. NONE is accepted in capitals, while the refusals
    // below show that the look names themselves must match exactly.
    onBothSides(f, s.project, "set_grade", {{"clip_id", picture.string()}, {"look", "NONE"}}, [&](const Side& side) {
        EXPECT_FALSE(clip(side.after, picture)->grade) << "a grade of nothing but the look goes";
        EXPECT_FALSE(jsonOf(side.outcome)[0].contains("grade"));
    });
    // The title starts without a grade, so one is built from the defaults (no look, intensity 1,
    // the rest 0) and then takes the tint as its last value.
    onBothSides(f, s.project, "set_grade", {{"clip_ids", {title.string()}}, {"tint", 10}}, [&](const Side& side) {
        EXPECT_EQ(clip(side.after, title)->grade, (ColorGrade{std::nullopt, 1, 0, 0, 0, 0, 10}));
    });
    onBothSides(f, s.project, "set_grade", {{"clip_ids", {title.string()}}, {"look", "Faded"}},
                [&](const Side& side) { EXPECT_EQ(clip(side.after, title)->grade->look, "Faded"); });

    // A value of the wrong type counts as absent: a bare string for clip_ids or "1" for exposure
    // ends in the same sentence as an empty list. One unknown id refuses the whole call, even
    // beside a valid one. The empty list is spelled json::array() because bare braces would not
    // give an empty array.
    const struct {
        nlohmann::json arguments;
        std::string sentence;
    } refusals[] = {
        {{{"clip_ids", {picture.string()}}, {"look", "mono"}}, "No look called mono. list_looks has the built-in ones."},
        {{{"clip_ids", {picture.string(), "nope"}}, {"exposure", 1}}, "No clip with id nope."},
        {{{"clip_ids", {sound.string()}}, {"exposure", 1}}, "Interview is sound; it has no colour."},
        {{{"clip_ids", nlohmann::json::array()}, {"exposure", 1}}, "Nothing to change: give clip_ids and at least one setting."},
        {{{"clip_ids", picture.string()}, {"exposure", 1}}, "Nothing to change: give clip_ids and at least one setting."},
        {{{"clip_ids", {picture.string()}}, {"exposure", "1"}}, "Nothing to change: give clip_ids and at least one setting."},
    };
    for (const auto& r : refusals)
        onBothSides(f, s.project, "set_grade", r.arguments,
                    [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), r.sentence) << r.arguments.dump(); });

    // A .cube file by its path, "~" standing for the home folder; the extension in lower case only.
    const auto home = f.folder / "home";
    // Both files get the same valid contents, so the refusal of the second can only come from the
    // spelling of its extension.
    writeCube(home / "LUTs" / "Film.cube");
    writeCube(home / "LUTs" / "Film.CUBE");
    const char* oldHome = ::getenv("HOME");
    // Copied at once, because the setenv below may overwrite or free the storage that getenv
    // points into.
    const std::string keptHome = oldHome ? oldHome : "";
    ::setenv("HOME", home.c_str(), 1);
    // The clip stores the full path with the tilde expanded, while the answer shows just the
    // file's name without folder or extension.
    onBothSides(f, s.project, "set_grade", {{"clip_ids", {picture.string()}}, {"look", "~/LUTs/Film.cube"}}, [&](const Side& side) {
        EXPECT_EQ(clip(side.after, picture)->grade->look, (home / "LUTs" / "Film.cube").string());
        EXPECT_EQ(jsonOf(side.outcome)[0]["grade"]["look"], "Film");
    });
    // The refusal quotes the look as it was given, tilde included.
    onBothSides(f, s.project, "set_grade", {{"clip_ids", {picture.string()}}, {"look", "~/LUTs/Film.CUBE"}}, [&](const Side& side) {
        EXPECT_EQ(refusalOf(side.outcome), "No look called ~/LUTs/Film.CUBE. list_looks has the built-in ones.");
    });
    ::setenv("HOME", keptHome.c_str(), 1);
}

TEST(MCPTransformTools, TransformsAndZoomMoves) {
    ToolFixture f;
    Sketch s(30);
    const Uuid beach = s.asset(MediaKind::video, 20, "beach");
    const Uuid picture = s.add(ClipKind::video, s.v(1), 0, 4, beach).id;
    const Uuid title = s.add(ClipKind::text, s.v(2), 0, 4).id;
    const Uuid sound = s.add(ClipKind::audio, s.a(1), 0, 4, beach).id;
    const auto transform = [&](const Side& side) { return clip(side.after, picture)->transform; };
    const std::string id = picture.string();

    // The four times read as the start and end of the move in, then the start and end of the move
    // out. Without zoom_seconds the move in takes 1 s and holds to the end of the 4 s clip, where
    // the move out is empty (4 to 4). The scale becomes 2.
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"zoom", "in"}}, [&](const Side& side) {
        EXPECT_EQ(transform(side), (ClipTransform{2, 0, 0, ZoomMove{ZoomMove::Mode::zoomIn, 0, 1, 4, 4, true}}));
    });
    // Two moves of 3 s don't fit into 4 s, so each is cut to half the clip: in from 0 to 2, out
    // from 2 to 4.
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"zoom", "in_out"}, {"zoom_seconds", 3}}, [&](const Side& side) {
        EXPECT_EQ(transform(side)->zoom, (ZoomMove{ZoomMove::Mode::inOut, 0, 2, 2, 4, true}));
    });
    // Here the move in is the empty one (0 to 0), and the move out fills the last second, 3 to 4.
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"zoom", "out"}, {"zoom_smooth", false}}, [&](const Side& side) {
        EXPECT_EQ(transform(side)->zoom, (ZoomMove{ZoomMove::Mode::zoomOut, 0, 0, 3, 4, false}));
    });
    // The offset is limited so that the enlarged picture still covers the frame: at scale 1.5 it
    // may move (1.5 - 1) / 2 = 0.25 either way, so 3 becomes 0.25.
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"scale", 1.5}, {"x", 3}},
                [&](const Side& side) { EXPECT_EQ(transform(side), (ClipTransform{1.5, 0.25, 0, std::nullopt})); });
    // At scale 2 the same limit is (2 - 1) / 2 = 0.5, and a focus_x of 0 lands on its positive
    // end.
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"scale", 2}, {"focus_x", 0}},
                [&](const Side& side) { EXPECT_EQ(transform(side)->x, 0.5); });
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"scale", 20}},
                [&](const Side& side) { EXPECT_EQ(transform(side)->scale, 10); });
    // Edits a copy, so the cases after this one still start from a picture without a transform.
    // Index 0 is the picture, the first clip added, and the copy keeps its id.
    Sketch moved = s;
    moved.project.clips.edit(0).transform = ClipTransform{1.5, 0.1, 0, std::nullopt};
    onBothSides(f, moved.project, "set_transform", {{"clip_id", id}, {"reset", true}}, [&](const Side& side) {
        EXPECT_FALSE(transform(side));
        EXPECT_FALSE(jsonOf(side.outcome)[0].contains("transform"));
    });
    onBothSides(f, s.project, "set_transform", {{"clip_id", id}, {"zoom", "In"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "zoom is in, in_out, out or off."); });
    // The zoom word is as wrong as in the case above, but the answer is about titles: the kind of
    // clip is checked before the settings.
    onBothSides(f, s.project, "set_transform", {{"clip_id", title.string()}, {"zoom", "In"}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Titles are placed with set_title_style."); });
    onBothSides(f, s.project, "set_transform", {{"clip_id", sound.string()}},
                [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), "Sound has no picture to move."); });
}

TEST(MCPTransformTools, TitleFontsAreTheInstalledFamiliesByTheirOwnNames) {
    // Every family the font database tags with its foundries ("URW Gothic [urw]"), and a plain one.
    std::vector<QString> families{QStringLiteral("DejaVu Sans")};
    for (const QString& family : QFontDatabase::families()) {
        // For "URW Gothic [urw]" the tag starts at 10, and left(10) gives "URW Gothic".
        const qsizetype tag = family.indexOf(QLatin1String(" ["));
        // A tag position above 0 rules out both no match (-1) and a name that is nothing but a
        // tag. The search keeps a family offered by several foundries from being listed twice.
        if (tag > 0 && family.endsWith(QLatin1Char(']')) &&
            std::find(families.begin(), families.end(), family.left(tag)) == families.end())
            families.push_back(family.left(tag));
    }
    ToolFixture f;
    Sketch s(30);
    const Uuid title = s.add(ClipKind::text, s.v(1), 0, 4).id;
    // Loaded once and called live only, so each font replaces the one set in the previous round.
    f.load(s.project);
    for (const QString& family : families) {
        SCOPED_TRACE(family.toStdString());
        const auto out = f.call("set_title_style", {{"clip_id", title.string()}, {"font", family.toStdString()}});
        ASSERT_TRUE(out) << textOf(out);
        EXPECT_EQ(clip(f.editor->project(), title)->text.fontName, family.toStdString());
    }
}

TEST(MCPTransformTools, TitleStyles) {
    ToolFixture f;
    Sketch s(30);
    Clip& t = s.add(ClipKind::text, s.v(1), 0, 4);
    t.text.string = "Old";
    const Uuid title = t.id;
    const Uuid solid = s.add(ClipKind::solid, s.v(2), 0, 4).id;
    const std::string id = title.string();
    const auto style = [&](const Side& side) { return clip(side.after, title)->text; };

    // The font is trimmed and matched without regard to case, then stored under its installed
    // spelling. Size 5 rises to the minimum of 12 and x -1 to 0.
    onBothSides(f, s.project, "set_title_style", {{"clip_id", id}, {"font", "  dejavu sans\t"}, {"size", 5}, {"x", -1}},
                [&](const Side& side) {
                    EXPECT_EQ(style(side).fontName, "DejaVu Sans");
                    EXPECT_EQ(style(side).size, 12);
                    EXPECT_EQ(style(side).x, 0);
                    EXPECT_EQ(jsonOf(side.outcome)[0]["style"]["font"], "DejaVu Sans");
                });
    // System is also matched in any case, and size 1000 drops to the maximum of 600.
    onBothSides(f, s.project, "set_title_style", {{"clip_id", id}, {"font", "SYSTEM"}, {"size", 1000}}, [&](const Side& side) {
        EXPECT_EQ(style(side).fontName, "");
        EXPECT_EQ(style(side).size, 600);
        EXPECT_EQ(jsonOf(side.outcome)[0]["style"]["font"], "System");
    });
    onBothSides(f, s.project, "set_title_style", {{"clip_id", id}, {"text", "New words"}, {"color", "#FF0000"}}, [&](const Side& side) {
        EXPECT_EQ(style(side).string, "New words");
        EXPECT_EQ(style(side).color, (RGBA{1, 0, 0, 1}));
    });
    onBothSides(f, s.project, "set_title_style", {{"clip_id", id}, {"text", ""}},
                [&](const Side& side) { EXPECT_EQ(style(side).string, ""); });
    // The second row has a bad font and a bad colour and gets the font's sentence, so the font is
    // checked first. That row also needs a machine without Helvetica Neue but with the three
    // DejaVu families. In the third row "big" is not a number and counts as absent, which leaves
    // nothing to change.
    const struct {
        nlohmann::json arguments;
        std::string sentence;
    } refusals[] = {
        {{{"clip_id", id}, {"color", "red"}, {"text", "x"}}, "Colours are hex, like #FF4A1C."},
        {{{"clip_id", id}, {"font", "Helvetica Neue"}, {"color", "red"}},
         "Helvetica Neue isn't installed on this computer. Try System, DejaVu Sans, DejaVu Serif or DejaVu Sans Mono."},
        {{{"clip_id", id}, {"size", "big"}}, "Give at least one of text, font, size, bold, color, x, y."},
        {{{"clip_id", solid.string()}, {"text", "x"}}, "That clip isn't a title."},
    };
    for (const auto& r : refusals)
        onBothSides(f, s.project, "set_title_style", r.arguments,
                    [&](const Side& side) { EXPECT_EQ(refusalOf(side.outcome), r.sentence) << r.arguments.dump(); });

    // Typing shows the words growing; the caret counts whole characters.
    auto draft = MCPDraft::open(s.project, f.editor.get());
    ASSERT_TRUE(f.call("set_title_style", {{"clip_id", id}, {"text", "e\u0301te\u0301"}}, draft));
    // One call makes one step, which holds the typing first and the style card second.
    ASSERT_EQ(draft->steps().size(), 1u);
    const MagicEdit& typing = draft->steps()[0][0];
    // The text is five code points but three characters. 0.34 of 3 is just over 1, so one whole
    // accented letter shows; counting code points would give 0.34 of 5, about 1.7, and cut the
    // letter from its accent.
    EXPECT_EQ(typing.cardLabel(0.34), "e\u0301|") << "an accent typed apart stays with its letter";
    EXPECT_EQ(draft->steps()[0][1].cardLabel(), "Title style");
    draft->close();
}

}  // namespace
}  // namespace lumivane
