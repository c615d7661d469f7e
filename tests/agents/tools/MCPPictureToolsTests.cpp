// "look_at_media" and "get_frame": the contact sheet's times, grid and sentence, photos, sound files and
// missing files; the cut rendered at most 640 pixels wide, at the requested time or the call's playhead.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include "agents/ContactSheet.h"
#include "agents/tools/MCPPictureTools.h"
#include "agents/tools/ToolTestSupport.h"
#include "media/MediaStore.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// The picture of an answer's image item, checked to be the first of two items, of that type.
QImage pictureOf(const MCPToolOutcome& outcome, const char* mimeType) {
    // The error message is read only when the call failed, since a successful outcome has no error
    // to read.
    EXPECT_TRUE(outcome.ok()) << (outcome ? "" : outcome.error().message);
    // EXPECT doesn't stop the test, so this returns a null image instead of reading items that may
    // not exist. Its size is 0 by 0, so the callers' size checks fail without a crash.
    if (!outcome || outcome->size() != 2) return {};
    const auto& item = outcome->front();
    EXPECT_EQ(item.value("type", ""), "image");
    EXPECT_EQ(item.value("mimeType", ""), mimeType);
    const std::string data = item.value("data", "");
    // Checked on the text itself, because fromBase64 skips characters outside the alphabet by
    // default and would hide a line break.
    EXPECT_EQ(data.find('\n'), std::string::npos) << "Base64 without line breaks";
    return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(data)));
}

// Returns a placeholder instead of failing here, so the caller's comparison prints what went
// wrong.
std::string sentenceOf(const MCPToolOutcome& outcome) {
    if (!outcome || outcome->size() != 2) return "<no picture>";
    return outcome->back().value("text", "<not text>");
}

TEST(ContactSheet, TimesGridsAndLabels) {
    // Without times, the 12.5 s are cut into equal parts and each part gives its middle: six parts
    // start at 12.5 / 12, about 1.04. Counts of 0 and -4 act as one frame, at 6.25. Times that are
    // given win over the count, are held between 0 and 0.05 s before the end (99 becomes 12.45),
    // and stop after the first twelve.
    const struct {
        int frames;
        std::vector<double> times;
        std::vector<double> expected;
    } cases[] = {
        {6, {}, {12.5 / 12, 12.5 * 3 / 12, 12.5 * 5 / 12, 12.5 * 7 / 12, 12.5 * 9 / 12, 12.5 * 11 / 12}},
        {0, {}, {6.25}},
        {-4, {}, {6.25}},
        {1, {1, 2}, {1, 2}},
        {6, {99, -3, 4}, {12.45, 0, 4}},  // clamped, still in the given order
        {6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0.5, 1.5}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const auto& c : cases) {
        const auto times = ContactSheet::frameTimes({0, 12.5}, c.frames, c.times);
        // ASSERT rather than EXPECT, since the loop below indexes both lists by the same counter.
        ASSERT_EQ(times.size(), c.expected.size()) << c.frames;
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], c.expected[i], 1e-9) << c.frames << " #" << i;
    }
    EXPECT_EQ(ContactSheet::frameTimes({0, 12.5}, 20, {}).size(), 12u);
    // The end less 0.05 s is -0.03 here, before the start, so the start wins and the frame is
    // taken at 0.
    EXPECT_EQ(ContactSheet::frameTimes({0, 0.02}, 6, {5}), std::vector<double>{0}) << "a clip shorter than 0.05 s";
    // A file whose tracks begin 1.4 s in: its frames come from its content, in the file's seconds.
    for (const auto& [got, expected] : {std::pair{ContactSheet::frameTimes({1.4, 5.4}, 2, {}), std::vector<double>{2.4, 4.4}},
                                        std::pair{ContactSheet::frameTimes({1.4, 5.4}, 6, {0, 9}), std::vector<double>{1.4, 5.35}}}) {
        // Two frames over 1.4 to 5.4 have parts of 2 s with middles at 2.4 and 4.4. The times 0
        // and 9 are held to the start, 1.4, and to 5.4 - 0.05 = 5.35.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-9);
    }

    // Columns and rows by number of frames: up to four stay in one row, five and six take 3 by 2,
    // seven and eight 4 by 2, and nine to twelve 4 by 3.
    const std::pair<int, int> grids[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {3, 2}, {3, 2}, {4, 2}, {4, 2}, {4, 3}, {4, 3}, {4, 3}, {4, 3}};
    for (std::size_t k = 1; k <= 12; ++k)
        EXPECT_EQ(ContactSheet::grid(k), (ContactSheet::Grid{grids[k - 1].first, grids[k - 1].second})) << k << " frames";

    // Cells the size of the first frame, 4-pixel gaps and no margin; a smaller frame is centred in its cell.
    QImage wide(80, 40, QImage::Format_RGB32), small(40, 40, QImage::Format_RGB32);
    wide.fill(Qt::red);
    small.fill(Qt::blue);
    const QImage sheet = ContactSheet::draw({{1, wide}, {2, small}, {3, wide}, {4, wide}, {5, wide}});
    // Five frames take 3 by 2 cells, with two gaps across and one down: 248 by 84 pixels.
    EXPECT_EQ(sheet.size(), QSize(3 * 80 + 8, 2 * 40 + 4));
    // The second cell starts at x 84, and the 40-pixel square sits 20 pixels in, from 104 to 143.
    // So 114 hits the blue, and 89 in the next check falls on the strip beside it.
    EXPECT_EQ(QColor(sheet.pixel(84 + 30, 35)), QColor(Qt::blue)) << "the square frame fills the middle of the second cell";
    EXPECT_EQ(QColor(sheet.pixel(84 + 5, 35)), QColor(26, 26, 26)) << "beside it the sheet's grey";
    EXPECT_EQ(QColor(sheet.pixel(82, 10)), QColor(26, 26, 26)) << "the gap";
    // The sixth cell starts at x 168, y 44, and has no frame.
    EXPECT_EQ(QColor(sheet.pixel(2 * 84 + 70, 44 + 30)), QColor(26, 26, 26)) << "the cell left over";
    EXPECT_NE(QColor(sheet.pixel(6, 6)), QColor(Qt::red)) << "the label's box darkens the top left corner";
    EXPECT_EQ(QColor(sheet.pixel(70, 30)), QColor(Qt::red));
}

// The text is the shortest that reads back as the same double, with ".0" added to whole numbers.
// 1e21 is written with an exponent and gets no such ending.
TEST(MCPPictureTools, ShortestRoundTripTextAlwaysHasAFraction) {
    const std::pair<double, std::string> cases[] = {{3, "3.0"}, {2.25, "2.25"}, {0.1, "0.1"}, {-1, "-1.0"}, {99, "99.0"}, {1e21, "1e+21"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(MCPPictureTools::roundTripText(value), text);
}

// A 12.5 s video (named "beach" by the import), a photo wider than 768 pixels, a sound file and a video whose file goes away, imported.
struct LookLibrary {
    ToolFixture f;
    TempFolder media;
    std::map<std::string, MediaAsset> assets;  // by name

    LookLibrary() {
        // Set before the import. The delay far outlasts the test, so no warm-up gets going on
        // these files, one of which is deleted below.
        f.editor->media().warmUpDelay = std::chrono::hours(1);
        const auto beach = makeMediaFile(media, "beach.mov", joined(videoInput("testsrc2", 160, 90, 10, 12.5), h264Options(20)));
        const auto photo = makeMediaFile(media, "wide.png", joined(videoInput("testsrc2", 1000, 500, 1, 1), Arguments{"-frames:v", "1"}));
        const auto bark = makeMediaFile(media, "dog bark.wav", sineInput(8000, 1.0));
        const auto gone = makeMediaFile(media, "gone.mp4", joined(videoInput("testsrc2", 64, 48, 10, 1.0), h264Options()));
        const auto imported = jsonOf(f.call("import_media", {{"paths", {beach.string(), photo.string(), bark.string(), gone.string()}}}));
        // EXPECT, because the ASSERT macros return from the function and can't be used in a
        // constructor.
        EXPECT_EQ(imported["imported"].size(), 4u) << imported.dump();
        for (const auto& asset : f.editor->project().assets) assets[asset.name] = asset;
        // Removed only after the import, so the project still has the asset while its file is
        // missing.
        fs::remove(gone);
    }
};

TEST(MCPPictureTools, LookAtMediaShowsASheetOfFramesAPhotoAndRefusesSound) {
    LookLibrary l;
    // The asset is named here and given by id in the table below; asset_id takes either.
    const auto beach = l.f.call("look_at_media", {{"asset_id", "beach"}});
    EXPECT_EQ(sentenceOf(beach), "beach, 12.5s long. Frames at 1.0s, 3.1s, 5.2s, 7.3s, 9.4s, 11.5s, left to right, top to "
                                 "bottom. Save what you see with note_media.");
    const QImage sheet = pictureOf(beach, "image/jpeg");
    EXPECT_EQ(sheet.size(), QSize(3 * 160 + 8, 2 * 90 + 4)) << "3 × 2 cells of the frames' own size";
    saveScreen(sheet, "look-at-media-beach");

    // A count of "6" or 6.5 ends with the usual six frames, an "x" among the times is skipped, and
    // an empty list falls back to the count. The sheet shows its frames in time order, so 99 and
    // -3 come out as 0.0s and 12.4s. The cut to twelve comes before that sorting: of the fifteen
    // times the first twelve, 12 down to 1, are kept. 6.25 is an exact tie and prints as 6.2, and
    // 12.45 is stored slightly low and prints as 12.4.
    const struct {
        nlohmann::json arguments;
        std::string frames;
        QSize size;
    } cases[] = {
        {{{"frames", "6"}}, "1.0s, 3.1s, 5.2s, 7.3s, 9.4s, 11.5s", {3 * 160 + 8, 2 * 90 + 4}},
        {{{"frames", 6.5}}, "1.0s, 3.1s, 5.2s, 7.3s, 9.4s, 11.5s", {3 * 160 + 8, 2 * 90 + 4}},
        {{{"frames", 0}}, "6.2s", {160, 90}},
        {{{"frames", 20}}, "0.5s, 1.6s, 2.6s, 3.6s, 4.7s, 5.7s, 6.8s, 7.8s, 8.9s, 9.9s, 10.9s, 12.0s", {4 * 160 + 12, 3 * 90 + 8}},
        {{{"times", {1, "x", 2}}}, "1.0s, 2.0s", {2 * 160 + 4, 90}},
        {{{"times", nlohmann::json::array()}, {"frames", 2}}, "3.1s, 9.4s", {2 * 160 + 4, 90}},
        {{{"times", {99, -3}}}, "0.0s, 12.4s", {2 * 160 + 4, 90}},
        {{{"times", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0.5, 1.5}}},
         "1.0s, 2.0s, 3.0s, 4.0s, 5.0s, 6.0s, 7.0s, 8.0s, 9.0s, 10.0s, 11.0s, 12.0s", {4 * 160 + 12, 3 * 90 + 8}},
    };
    for (const auto& c : cases) {
        // A copy, because the row is const and still needs its asset_id.
        nlohmann::json arguments = c.arguments;
        arguments["asset_id"] = l.assets["beach"].id.string();
        const auto outcome = l.f.call("look_at_media", arguments);
        EXPECT_EQ(sentenceOf(outcome), "beach, 12.5s long. Frames at " + c.frames +
                                           ", left to right, top to bottom. Save what you see with note_media.")
            << c.arguments.dump();
        EXPECT_EQ(pictureOf(outcome, "image/jpeg").size(), c.size) << c.arguments.dump();
    }

    // A saved note is quoted, on a draft as live.
    EXPECT_EQ(textOf(l.f.call("note_media", {{"asset_id", "wide"}, {"notes", "A test card."}})), "Saved. list_media will show it with wide.");
    auto draft = MCPDraft::open(l.f.editor->project(), l.f.editor.get());
    // A photo ignores both frames and times. The draft was opened after the note was saved, so it
    // carries the note.
    const auto photo = l.f.call("look_at_media", {{"asset_id", "wide"}, {"frames", 3}, {"times", {1}}}, draft);
    EXPECT_EQ(sentenceOf(photo), "wide, a photo. Its saved notes: A test card. Update them with note_media if you see more.");
    // The photo is 1000 by 500, and 500 × 768 / 1000 gives 384.
    EXPECT_EQ(pictureOf(photo, "image/jpeg").size(), QSize(768, 384)) << "cut down to 768 on the long side";
    // Looking changes nothing, so it leaves no step on the draft.
    EXPECT_TRUE(draft->steps().empty());
    draft->close();

    EXPECT_EQ(refusalOf(l.f.call("look_at_media", {{"asset_id", "dog bark"}})), "dog bark is sound only; analyze_media finds its beats.");
    EXPECT_EQ(refusalOf(l.f.call("look_at_media", {{"asset_id", "gone"}})), "Couldn't look at gone.");
    EXPECT_EQ(refusalOf(l.f.call("look_at_media")), "asset_id is needed (see list_media).");
}

// Solids need no media: red for the first second, blue for the next.
Project twoColours(int width, int height) {
    Sketch s;
    s.project.width = width;
    s.project.height = height;
    // The two clips follow each other on one track, so the project is 2 s long and any time tells
    // by its colour which half was rendered.
    s.add(ClipKind::solid, s.v(1), 0, 1).color = RGBA{1, 0, 0, 1};
    s.add(ClipKind::solid, s.v(1), 1, 1).color = RGBA{0, 0, 1, 1};
    return s.project;
}

// Whether the middle of the picture is red (else blue).
bool redInTheMiddle(const QImage& image) {
    // A null image has no pixels to read, so it counts as not red.
    if (image.isNull()) return false;
    const QColor c(image.pixel(image.width() / 2, image.height() / 2));
    // Wide thresholds instead of exactly 255 and 0, so a small colour shift in rendering doesn't
    // fail the test.
    return c.red() > 200 && c.blue() < 60;
}
// Not simply the opposite of the red check: a null picture or any other colour fails both.
bool blueInTheMiddle(const QImage& image) {
    if (image.isNull()) return false;
    const QColor c(image.pixel(image.width() / 2, image.height() / 2));
    return c.blue() > 200 && c.red() < 60;
}

TEST(MCPPictureTools, GetFrameRendersTheWorkingProjectAtMost640Wide) {
    ToolFixture f;
    // The longer side is held to 640: 1920 by 1080 shrinks to a third, and the upright 1080 by
    // 1920 becomes 360 by 640. A smaller project is not enlarged, but odd sides go up to even
    // ones, 101 by 51 becoming 102 by 52.
    const struct {
        int width, height;
        QSize png;
    } sizes[] = {{1920, 1080, {640, 360}}, {480, 270, {480, 270}}, {1080, 1920, {360, 640}}, {101, 51, {102, 52}}};
    for (const auto& c : sizes) {
        f.load(twoColours(c.width, c.height));
        EXPECT_EQ(pictureOf(f.call("get_frame", {{"time", 0.5}}), "image/png").size(), c.png) << c.width << "×" << c.height;
    }

    f.load(twoColours(1920, 1080));
    // The PNG holds the rendered frame's pixels exactly (an opaque frame goes in without its alpha).
    std::optional<std::optional<QImage>> rendered;
    // The outer optional says whether the task has finished, the inner one whether it produced a
    // picture. That is why the wait and the check below are separate.
    f.editor->tasks().start(f.editor->renderFrameImage(f.editor->project(), 1.5),
                            [&](std::optional<QImage> image) { rendered = std::move(image); });
    ASSERT_TRUE(spinUntil([&] { return rendered.has_value(); }, 120000, 5));
    ASSERT_TRUE(*rendered);
    // Both are converted to one format first, because images in different formats don't compare
    // equal even when their colours match.
    EXPECT_EQ(pictureOf(f.call("get_frame", {{"time", 1.5}}), "image/png").convertToFormat(QImage::Format_ARGB32),
              (*rendered)->convertToFormat(QImage::Format_ARGB32));
    // Put in the red second, so that falling back to the playhead can't be mistaken for the blue
    // frame at 1.5 s.
    f.editor->playhead = 0.2;
    const auto late = f.call("get_frame", {{"time", 99}});
    EXPECT_EQ(sentenceOf(late), "Frame at 99s.") << "the requested time, not the clamped one";
    EXPECT_TRUE(blueInTheMiddle(pictureOf(late, "image/png"))) << "the last frame";
    // Had the text "1.5" been read as a number, the picture would be blue.
    const auto playhead = f.call("get_frame", {{"time", "1.5"}});
    EXPECT_EQ(sentenceOf(playhead), "Frame at 0.2s.") << "a time that is not a number counts as absent";
    EXPECT_TRUE(redInTheMiddle(pictureOf(playhead, "image/png")));
    EXPECT_TRUE(redInTheMiddle(pictureOf(f.call("get_frame", {{"time", -3}}), "image/png")));

    // On a draft: the draft's project at the draft's playhead.
    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    // The editor's playhead is still at 0.2, in the red, so a blue frame and the sentence both
    // show that the draft's own playhead was used.
    draft->playhead = 1.5;
    const auto drafted = f.call("get_frame", {}, draft);
    EXPECT_EQ(sentenceOf(drafted), "Frame at 1.5s.");
    EXPECT_TRUE(blueInTheMiddle(pictureOf(drafted, "image/png")));
    EXPECT_TRUE(draft->steps().empty());
    draft->close();

    // Even with a valid time, a project without clips is refused instead of giving an empty
    // picture.
    f.load(Project{});
    EXPECT_EQ(refusalOf(f.call("get_frame", {{"time", 1}})), "The timeline is empty.");
}

}  // namespace
}  // namespace lumivane
