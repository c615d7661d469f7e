#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/export/ExportSheet.h"
#include "app/export/FolderButton.h"
#include "app/export/PreviewPlayer.h"
#include "app/export/PreviewPlayerBox.h"
#include "app/export/ScrubBar.h"
#include "app/export/SheetMenu.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "export/ExportQueue.h"
#include "export/ExportTestSupport.h"
#include "playback/PlaybackEngine.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "support/ManualClock.h"
#include "support/SteppedAnimations.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Shape = ExportSettings::Shape;
using Format = ExportSettings::Format;

// A project `seconds` long of one solid on V1, optionally with a sound clip on A1 and an in/out range.
Project solidOf(double seconds, std::int64_t width = 1920, std::int64_t height = 1080, double fps = 30) {
    Project project;
    project.width = width;
    project.height = height;
    project.fps = fps;
    // A length of 0 adds no clip, which is how the tests get an empty timeline.
    if (seconds > 0) project.clips.push_back(solidClip(project, 0, seconds, {0.2, 0.4, 0.8, 1}));
    return project;
}

// Works on its own copy, so the caller's project stays silent. The sound lasts 1 s from the start,
// however long the picture is.
Project withSound(Project project) {
    project.clips.push_back(clipOn(project.audioTracks[0].id, ClipKind::audio, 0, 1));
    return project;
}

// The sheet on an editor whose export queue runs stand-in jobs.
class ExportSheetTest : public EditorTest {
protected:
    std::shared_ptr<FakeJobs> jobs = std::make_shared<FakeJobs>();
    ManualClock clock;
    TempFolder out;
    // Declared after the jobs and the clock that its export queue uses, so it is destroyed before
    // them.
    std::unique_ptr<EditorModel> editor;

    // Builds a new editor and drops the one before. The arguments stand for the command line,
    // which is how tests turn on switches such as --export-vertical.
    void open(Project project, std::vector<std::string> arguments = {"lumivane"}) {
        EditorSetup setup;
        setup.makeExports = [this] {
            ExportQueue::Setup queue;
            queue.exporter = jobs->services(jobs);
            queue.clock = clock.clock();
            // The clearing work is dropped, not stored, so no finished export leaves the queue by
            // itself during a test.
            queue.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
            return std::make_unique<ExportQueue>(std::move(queue));
        };
        editor = makeEditor(std::move(arguments), std::move(setup));
        editor->setProject(std::move(project));
        // Set as if the user had asked for the sheet, so that a test can watch it turn false when
        // the sheet closes.
        editor->setShowExport(true);
    }

    // A sheet shown offscreen (showing prepares it); the test owns it.
    std::unique_ptr<ExportSheet> sheet() {
        // The sheet asks this function for the time, so its playback clock follows hostSeconds and
        // not the real time.
        auto made = std::make_unique<ExportSheet>(*editor, nullptr, [this] { return hostSeconds; });
        made->show();
        // Delivers the events that showing has posted, so the caller gets a sheet that is laid out
        // and prepared.
        QApplication::processEvents();
        return made;
    }

    // Opens the menu's content as a click would build it and picks the item with that text.
    static void choose(SheetMenu* menu, const QString& text) {
        // An ASSERT in a helper leaves only the helper. The test goes on after a missing menu,
        // with the failure recorded.
        ASSERT_NE(menu, nullptr);
        // The menus fill themselves on this signal, so it has to come before their actions are
        // read. Sending it directly avoids opening a popup.
        emit menu->menu()->aboutToShow();
        for (QAction* action : menu->menu()->actions())
            if (action->text() == text) {
                action->trigger();
                // Leaves at the first match. Falling out of the loop means that no item had the
                // text, which is reported as a failure.
                return;
            }
        FAIL() << "no item " << text.toStdString();
    }
    static QStringList items(SheetMenu* menu) {
        emit menu->menu()->aboutToShow();
        QStringList texts;
        // Separators become a dash in the list, so a test can check where they stand among the
        // items.
        for (QAction* action : menu->menu()->actions()) texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
        return texts;
    }
};

TEST(ExportSheetRules, ResolutionOptionsFollowTheShapeAndACanvasStandingUp) {
    struct Case {
        std::int64_t width, height;
        Shape shape;
        std::size_t index;
        QString label;
        std::optional<int> height_;
    };
    // The "p" number names the shorter side, but the stored height depends on the canvas. A
    // landscape canvas cut to vertical keeps 1080 for a picture of 1080 × 1920, while a canvas
    // that already stands upright stores 1920 for the same size. The source option stores no
    // height at all.
    const Case cases[] = {
        {1920, 1080, Shape::original, 0, "Source (1920 × 1080)", std::nullopt},
        {1920, 1080, Shape::original, 1, "4K (3840 × 2160)", 2160},
        {1920, 1080, Shape::original, 2, "1440p (2560 × 1440)", 1440},
        {1920, 1080, Shape::original, 3, "1080p (1920 × 1080)", 1080},
        {1920, 1080, Shape::original, 4, "720p (1280 × 720)", 720},
        {1920, 1080, Shape::vertical, 3, "1080p (1080 × 1920)", 1080},
        {1920, 1080, Shape::portrait, 3, "1080p (1080 × 1350)", 1080},
        {1080, 1920, Shape::original, 3, "1080p (1080 × 1920)", 1920},
        {1080, 1920, Shape::original, 0, "Source (1080 × 1920)", std::nullopt},
    };
    for (const Case& c : cases) {
        ExportSettings settings;
        settings.shape = c.shape;
        const auto options = ExportSheet::resolutionOptions(solidOf(1, c.width, c.height), settings);
        // Asserted before the options are indexed, since a shorter list would be read past its
        // end.
        ASSERT_EQ(options.size(), 5u);
        EXPECT_EQ(options[c.index].label, c.label);
        EXPECT_EQ(options[c.index].height, c.height_) << c.label.toStdString();
    }
    // A height no option asks for (a portrait canvas after a shape change) shows the first label.
    ExportSettings stale;
    stale.height = 1234;
    EXPECT_EQ(ExportSheet::resolutionLabel(solidOf(1), stale), "Source (1920 × 1080)");
}

TEST(ExportSheetRules, SizeEstimateCountsBitRatesOverTheExportedLength) {
    struct Case {
        Project project;
        ExportSettings settings;
        const char* expected;
    };
    ExportSettings mp4;
    ExportSettings wav;
    wav.format = Format::wav;
    ExportSettings uhd;
    uhd.height = 2160;
    Project ranged = solidOf(60);
    ranged.inPoint = 10;
    ranged.outPoint = 15;
    ExportSettings rangeOnly;
    rangeOnly.rangeOnly = true;
    Project sliver = solidOf(60);
    sliver.inPoint = 10;
    sliver.outPoint = 10.01;
    // For sound alone the sum is simple: 48000 samples × 3 bytes × 2 channels is 288000 bytes a
    // second, so 60 s come to 17.28 MB. An empty project still shows 1 MB, never 0. The sliver
    // lasts 0.01 s, less than the 0.033 s of a frame at 30 fps, so its range is passed over and it
    // costs as much as the whole minute.
    const Case cases[] = {
        {solidOf(10), mp4, "~16 MB"},
        {solidOf(60), wav, "~17 MB"},
        {solidOf(0), mp4, "~1 MB"},
        {solidOf(600, 1920, 1080, 60), uhd, "~7.5 GB"},
        {ranged, rangeOnly, "~8 MB"},    // 5 s of 1080p30 with sound
        {ranged, mp4, "~95 MB"},         // the range is not asked for: the whole minute
        {sliver, rangeOnly, "~95 MB"},   // shorter than a frame: the whole minute
    };
    for (const Case& c : cases) EXPECT_EQ(ExportSheet::sizeEstimate(c.project, c.settings), c.expected);
}

TEST(ExportSheetRules, CropBadgeAndNameCleaning) {
    ExportSettings square;
    square.shape = Shape::square;
    // A square from 1920 × 1080 keeps the full height and loses width at the sides.
    EXPECT_EQ(ExportSheet::cropSize(solidOf(1), square), QSizeF(1080, 1080));
    ExportSettings uhd;
    uhd.height = 2160;
    EXPECT_EQ(ExportSheet::cropSize(solidOf(1), uhd), std::nullopt) << "same shape, larger";
    EXPECT_EQ(ExportSheet::cropSize(solidOf(1, 1920, 1088), ExportSettings()), std::nullopt) << "within 0.01";
    ExportSettings wavSquare = square;
    wavSquare.format = Format::wav;
    // Sound has no picture to crop, so WAV gives no size even though a square shape is still set.
    // The upscale badge below follows the same rule.
    EXPECT_EQ(ExportSheet::cropSize(solidOf(1), wavSquare), std::nullopt);

    ExportSettings hd;
    hd.height = 1080;
    EXPECT_EQ(ExportSheet::upscaleBadge(solidOf(1, 1280, 720), hd), QStringLiteral("Upscaled from 720p"));
    ExportSettings wavHd = hd;
    wavHd.format = Format::wav;
    EXPECT_EQ(ExportSheet::upscaleBadge(solidOf(1, 1280, 720), wavHd), std::nullopt);
    EXPECT_EQ(ExportSheet::upscaleBadge(solidOf(1, 1919, 1080), hd), std::nullopt) << "one pixel larger is no upscale";

    // A slash would split the file name into a folder and a name, so it becomes a dash. Blanks and
    // line breaks around the name are cut, and a name that is blank altogether gives way to the
    // fallback.
    EXPECT_EQ(ExportSheet::cleanName(" a/b \n", "Untitled"), "a-b");
    EXPECT_EQ(ExportSheet::cleanName("  ", "Untitled"), "Untitled");
}

TEST_F(ExportSheetTest, RowsAndMenusFollowTheRangeAndTheFormat) {
    Project project = solidOf(20);
    open(project);
    auto plain = sheet();
    EXPECT_FALSE(plain->rowShown("Range"));
    EXPECT_FALSE(plain->settings().rangeOnly);

    project.inPoint = 2;
    project.outPoint = 7;
    // The range is set in the editor first and then another sheet is made, because a sheet takes
    // up the project when it is shown. With a range present, exporting only that range is chosen
    // from the start.
    editor->setProject(project);
    auto s = sheet();
    ASSERT_TRUE(s->rowShown("Range"));
    EXPECT_TRUE(s->settings().rangeOnly);
    EXPECT_EQ(s->menu("Range")->label(), "In to out · 5.0s");
    EXPECT_EQ(items(s->menu("Range")), (QStringList{"In to out · 5.0s", "Whole timeline"}));
    EXPECT_EQ(items(s->menu("Audio")), (QStringList{"No audio", "—", "As mixed", "−14 LUFS · web, YouTube",
                                                    "−16 LUFS · podcasts", "−23 LUFS · broadcast"}));

    choose(s->menu("Audio"), "−14 LUFS · web, YouTube");
    EXPECT_EQ(s->menu("Audio")->label(), "−14 LUFS");
    choose(s->menu("Audio"), "No audio");
    EXPECT_EQ(s->menu("Audio")->label(), "No audio");
    // Sound on or off and the loudness are two separate settings. Keeping −14 is what lets the
    // label come back below once WAV makes sound compulsory.
    EXPECT_EQ(s->settings().loudness, -14) << "No audio changes only includeAudio";

    choose(s->menu("Format"), "WAV Audio");
    for (const char* row : {"Resolution", "Shape", "Codec", "Quality"}) EXPECT_FALSE(s->rowShown(row)) << row;
    EXPECT_TRUE(s->rowShown("Audio"));
    EXPECT_EQ(s->menu("Audio")->label(), "−14 LUFS") << "WAV always shows the loudness";
    // A WAV file without sound would be empty, so "No audio" and its separator are not offered.
    EXPECT_EQ(items(s->menu("Audio")).first(), "As mixed");
    EXPECT_EQ(s->menu("Format")->symbol(), "waveform");
    // The size covers the 5 s range: 5 × 288000 bytes is 1.44 MB, shown as 1.
    EXPECT_EQ(s->summary(), (QStringList{"48 kHz · 24-bit", "~1 MB"}));

    choose(s->menu("Format"), "MP4 Video");
    EXPECT_FALSE(s->settings().includeAudio) << "a format change keeps the hidden choices";
    EXPECT_EQ(s->summary(), (QStringList{"1920 × 1080", "30 fps", "~8 MB"}));
}

TEST_F(ExportSheetTest, OnlyARangeChoiceReloadsThePreviewAndAShapeRecentres) {
    Project project = solidOf(20);
    project.inPoint = 2;
    project.outPoint = 7;
    open(project);
    auto s = sheet();
    EXPECT_NEAR(s->player().duration(), 5, 1e-6) << "opened on the range";
    // Created after the sheet was shown, so the load done on opening is not counted.
    QSignalSpy loads(&s->player().engine(), &PlaybackEngine::loaded);

    // Calls the box's callback directly, as a drag would, to move the window off centre. The new
    // shape must then bring it back to the middle, because a position chosen for one shape means
    // little for another.
    s->box().onReframe({0.2, 0.7});
    choose(s->menu("Shape"), "Vertical 9:16");
    EXPECT_EQ(s->settings().shape, Shape::vertical);
    EXPECT_EQ(s->settings().reframe, (ExportSettings::Point{0.5, 0.5}));
    choose(s->menu("Codec"), "HEVC");
    choose(s->menu("Quality"), "Web");
    // The option's text depends on the shape: it reads 720 × 1280 only because Vertical was chosen
    // first.
    choose(s->menu("Resolution"), "720p (720 × 1280)");
    EXPECT_EQ(s->settings().height, 720);
    EXPECT_EQ(loads.count(), 0);

    choose(s->menu("Range"), "Whole timeline");
    // A changed range changes which part of the timeline plays, so this is the one choice that
    // needs the project loaded again.
    EXPECT_EQ(loads.count(), 1);
    EXPECT_NEAR(s->player().duration(), 20, 1e-6);
    EXPECT_EQ(s->menu("Range")->label(), "Whole timeline");
}

TEST_F(ExportSheetTest, SwitchesAndTheFolderChain) {
    const std::filesystem::path stored = out / "stored";
    // The folder has to exist, since a stored folder that is gone is passed over, as the second
    // half of this test shows.
    std::filesystem::create_directories(stored);
    Project project = solidOf(3);
    project.exportName = "clip";
    project.exportDir = stored.string();
    open(project, {"lumivane", "--export-vertical", "--play-export-preview"});
    auto s = sheet();
    EXPECT_EQ(s->name(), "clip");
    EXPECT_EQ(s->folder(), stored);
    EXPECT_EQ(s->settings().shape, Shape::vertical);
    // The switch brings its own position, 0.3 across, where choosing the shape from the menu gives
    // the centre.
    EXPECT_EQ(s->settings().reframe, (ExportSettings::Point{0.3, 0.5}));
    EXPECT_TRUE(s->player().isPlaying());
    // One more turn of the loop, so that a focus change posted during opening would have happened
    // before the check.
    QApplication::processEvents();
    EXPECT_FALSE(s->nameField().hasFocus()) << "the name is not focused on opening";

    // A stored folder that is gone falls back to the document's folder.
    project.exportDir = (out / "gone").string();
    editor->setProject(project);
    editor->setFileURL(out / "docs" / "film.lumi");
    auto fallback = sheet();
    // Nothing creates "docs", so the document's folder is taken from the file's path without
    // asking whether it exists.
    EXPECT_EQ(fallback->folder(), out / "docs");

    // The folder panel starts in the folder; a cancel keeps it, a choice replaces it.
    dialogs->folderAnswer.reset();
    // With no answer set, the panel behaves as cancelled.
    QTest::mouseClick(&fallback->folderButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs->folderStarts.back(), out / "docs");
    EXPECT_EQ(fallback->folder(), out / "docs");
    dialogs->folderAnswer = stored;
    QTest::mouseClick(&fallback->folderButton(), Qt::LeftButton);
    EXPECT_EQ(fallback->folder(), stored);
    EXPECT_EQ(fallback->folderButton().folder(), stored);
}

TEST_F(ExportSheetTest, ExportCleansTheNameAsksBeforeReplacingAndQueues) {
    open(solidOf(4));
    auto s = sheet();
    s->chooseFolder();  // no answer: the folder stays
    dialogs->folderAnswer = out.path();
    s->chooseFolder();
    s->nameField().setText(" a/b ");
    // The file has the cleaned name and not the typed one, so a question appears only if the name
    // is cleaned before the sheet looks for an existing file.
    std::ofstream(out / "a-b.mp4") << "old";

    // The second button declines. The sheet must then stay open with nothing queued and nothing
    // written to the project, although its name field already shows the cleaned name.
    dialogs->responses = {LumivaneAlert::secondButtonReturn};
    QTest::keyClick(s.get(), Qt::Key_Return);
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Replace “a-b.mp4”?");
    EXPECT_EQ(dialogs->alerts[0].informativeText,
              "A file with this name already exists in " + out.path().filename().string() + ".");
    EXPECT_EQ(s->name(), "a-b");
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(editor->showExport());
    EXPECT_TRUE(editor->exports().items().empty());
    EXPECT_FALSE(editor->project().exportName);

    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    QTest::mouseClick(&s->exportButton(), Qt::LeftButton, {}, s->exportButton().rect().center());
    ASSERT_EQ(editor->exports().items().size(), 1u);
    EXPECT_EQ(editor->exports().items()[0].url, out / "a-b.mp4");
    // The name and the folder reach the project only now that the export is queued, so the next
    // sheet starts with them.
    EXPECT_EQ(editor->project().exportName, "a-b");
    EXPECT_EQ(editor->project().exportDir, out.path().string());
    EXPECT_FALSE(editor->showExport());
    EXPECT_FALSE(s->isVisible());

    // An empty name takes the document's name.
    editor->setShowExport(true);
    auto second = sheet();
    second->nameField().setText("   ");
    second->startExport();
    ASSERT_EQ(editor->exports().items().size(), 2u);
    // The first export is still in the queue, so the new one is the second item. The blank field
    // gave "Untitled", as the document has never been saved under a name.
    EXPECT_EQ(editor->exports().items()[1].url.filename(), "Untitled.mp4");
}

TEST_F(ExportSheetTest, RefusalsAndWaysOut) {
    open(solidOf(4));
    auto s = sheet();
    dialogs->folderAnswer = out.path();
    s->chooseFolder();
    // This file would call for a replace question. It shows the order of the checks: an export
    // that can't be made is refused before the user is asked about overwriting.
    std::ofstream(out / "Untitled.wav") << "old";
    choose(s->menu("Format"), "WAV Audio");
    s->startExport();
    EXPECT_EQ(s->failure(), QStringLiteral("There's no audio on the timeline."));
    EXPECT_TRUE(dialogs->alerts.empty()) << "no question for an export that is refused";
    EXPECT_TRUE(editor->exports().items().empty());
    choose(s->menu("Format"), "MP4 Video");
    EXPECT_EQ(s->failure(), QStringLiteral("There's no audio on the timeline.")) << "the message stays";

    QTest::keyClick(s.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->showExport());
    // The folder chosen above counts for this sheet only until an export is queued.
    EXPECT_FALSE(editor->project().exportName) << "Escape writes nothing back";

    // An empty timeline: Export greyed, Return inert.
    editor->setProject(solidOf(0));
    editor->setShowExport(true);
    auto empty = sheet();
    EXPECT_FALSE(empty->exportButton().isEnabled());
    // Return and the click take separate ways to startExport(), so each is tried against the
    // disabled button.
    QTest::keyClick(empty.get(), Qt::Key_Return);
    QTest::mouseClick(&empty->exportButton(), Qt::LeftButton, {}, empty->exportButton().rect().center());
    EXPECT_TRUE(editor->exports().items().empty()) << "a disabled Export ignores Return and clicks";
    EXPECT_TRUE(empty->isVisible());
    QTest::mouseClick(&empty->cancelButton(), Qt::LeftButton, {}, empty->cancelButton().rect().center());
    EXPECT_FALSE(editor->showExport());
    EXPECT_FALSE(empty->isVisible());
}

// Mended: an export over media whose file is gone passed for a complete one. The sheet names the files
// and where the export is black or silent, for the range exported, and still exports.
TEST_F(ExportSheetTest, MediaWhoseFileIsGoneIsNamedWithWhereTheExportIsBlack) {
    Project project = solidOf(8);
    MediaAsset gone;
    gone.id = Uuid::random();
    // No file is written at this path until the end of the test, which is what makes the asset
    // count as missing.
    gone.path = (out / "gone.mp4").string();
    gone.name = "gone";
    gone.endSecond = 8;
    project.assets.push_back(gone);
    // Lies from 2 s to 5 s on the timeline and points at the missing asset.
    Clip clip = clipOn(project.videoTracks[0].id, ClipKind::video, 2, 3, gone.id);
    project.clips.push_back(clip);
    // The same variable is added a second time, so it needs a new id, or two clips would share
    // one. This copy lies from 6 s to 7.5 s.
    clip.id = Uuid::random();
    clip.start = 6;
    clip.duration = 1.5;
    project.clips.push_back(clip);
    project.inPoint = 4;
    project.outPoint = 8;
    open(project);
    auto s = sheet();
    const auto said = [&] { return s->missingMedia().value_or(QStringLiteral("(nothing)")).toStdString(); };
    // Times are cut to the range and counted from its start. Of the clip at 2–5 s only 4–5 s is
    // exported, which becomes 0–1, and 6–7.5 s becomes 2–3.5.
    EXPECT_EQ(said(), "gone.mp4 is missing, so the export is black or silent at 0\u20131 and 2\u20133.5 s.")
        << "the range starts at 4 s";
    choose(s->menu("Range"), "Whole timeline");
    EXPECT_EQ(said(), "gone.mp4 is missing, so the export is black or silent at 2\u20135 and 6\u20137.5 s.");
    useTheme(AppTheme::dark);
    EXPECT_FALSE(saveScreen(*s, "export-sheet-missing-media-dark").empty());

    dialogs->folderAnswer = out.path();
    s->chooseFolder();
    // Missing media is a warning and not a refusal, so the button stays enabled.
    EXPECT_TRUE(s->exportButton().isEnabled());
    s->startExport();
    EXPECT_EQ(editor->exports().items().size(), 1u) << "the export is made all the same";

    // Found again, nothing is said.
    std::ofstream(out / "gone.mp4") << "here";
    editor->setShowExport(true);
    // A new sheet looks at the disk again. The four letters in the file are no movie, so it is
    // enough for the note to vanish that the file exists.
    EXPECT_FALSE(sheet()->missingMedia());
}

TEST(PreviewPlayerRules, RenderSizeIsAtMost960AndEven) {
    // The longer side is brought down to 960 and the other follows: 4000 × 3000 shrinks by 0.24 to
    // 960 × 720. A smaller picture is not enlarged, but an odd side is rounded up, so 281 becomes
    // 282.
    const std::pair<std::pair<int, int>, std::pair<double, double>> cases[] = {
        {{1920, 1080}, {960, 540}}, {{1080, 1920}, {540, 960}}, {{4000, 3000}, {960, 720}},
        {{500, 281}, {500, 282}},   {{640, 360}, {640, 360}},
    };
    for (const auto& [in, expected] : cases)
        EXPECT_EQ(PreviewPlayer::renderSize(solidOf(1, in.first, in.second)), expected) << in.first << "x" << in.second;
}

TEST_F(ExportSheetTest, PreviewStartsSeeksAndEndsAtTheStart) {
    open(solidOf(2));
    // A player of its own, apart from any sheet, so each call before and after a load can be tried
    // by itself.
    PreviewPlayer player([this] { return hostSeconds; });
    player.togglePlay();
    player.seek(0.5);
    EXPECT_FALSE(player.isPlaying()) << "nothing before a load";
    EXPECT_EQ(player.progress(), 0);

    // Far past the 2 s project. The start is pulled back to 2 − 1/30 s, where there is still a
    // frame to show; at exactly 2 s there would be none.
    editor->playhead = 100;
    player.load(editor->project(), *editor);
    ASSERT_TRUE(player.isReady());
    EXPECT_NEAR(player.startTime(), 2 - 1.0 / 30, 1.0 / 60000) << "one frame before the end";
    EXPECT_EQ(player.engine().renderSize(), (std::pair<double, double>{960, 540}));

    editor->playhead = 1;
    Project cut = editor->project();
    cut.clips = {solidClip(cut, 0, 1, {1, 0, 0, 1})};
    // The editor's playhead, at 1 s, belongs to the editor's own timeline. In a project cut down
    // for the preview the same second may be another picture, so the player starts at the
    // beginning.
    player.load(cut, *editor);
    EXPECT_EQ(player.startTime(), 0) << "a cut project starts at 0";

    player.load(editor->project(), *editor);
    EXPECT_NEAR(player.startTime(), 1, 1e-9);
    EXPECT_NEAR(player.progress(), 0.5, 1e-9);
    // Positions outside 0 to 1 stop at the nearer end. NaN needs care of its own: comparisons with
    // it are false, so an ordinary clamp would pass it through to the engine.
    for (const auto& [fraction, expected] : {std::pair{1.4, 1.0}, {-0.2, 0.0}, {std::nan(""), 0.0}, {0.25, 0.25}}) {
        player.seek(fraction);
        EXPECT_EQ(player.progress(), expected) << fraction;
    }

    // The load fails quietly and the earlier item stays, so the steps below still have something
    // to play.
    player.load(Project(), *editor);
    EXPECT_TRUE(player.isReady()) << "a project that builds nothing keeps the loaded one";
    EXPECT_TRUE(player.engine().hasItem());

    player.togglePlay();
    EXPECT_TRUE(player.isPlaying());
    // Calls the engine's callback directly, in place of playing up to the end. The player must
    // stop and return to the start, so that the next play begins there.
    player.engine().onEnded();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.progress(), 0);
    EXPECT_EQ(player.engine().targetTime(), 0);

    // Unlike the end of playback, this lets go of the loaded item, and the player needs another
    // load before it can play.
    player.stop();
    EXPECT_FALSE(player.isReady());
    EXPECT_FALSE(player.engine().hasItem());
}

TEST_F(ExportSheetTest, ReframingWindowDragsInsideThePictureAndClicksPlay) {
    Project project = solidOf(2);
    open(project, {"lumivane", "--export-vertical"});
    auto s = sheet();
    PreviewPlayerBox& box = s->box();
    ASSERT_TRUE(box.windowRect());
    // The same geometry worked out apart from the widget, for a wide picture and a vertical export
    // whose window is centred at 0.3 of the width.
    const auto geometry = PreviewPlayerBox::windowIn(box.size(), 16.0 / 9, QSizeF(1080, 1920), {0.3, 0.5});
    EXPECT_NEAR(geometry.window.height(), geometry.picture.height(), 1e-9) << "as tall as the picture";
    EXPECT_NEAR(geometry.window.width(), geometry.picture.height() * 1080 / 1920, 1e-9);

    // Grabbed at its centre, so the distance the pointer moves is the distance the window should
    // move.
    const QPoint grab = box.windowRect()->center().toPoint();
    QTest::mousePress(&box, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&box, grab + QPoint(40, 30));
    // Half the window's width as a fraction of the picture's: 9/16 over 16/9 is 0.316, so half is
    // 0.158. The centre can therefore run from 0.158 to 0.842 before the window leaves the
    // picture.
    const double half = geometry.window.width() / 2 / geometry.picture.width();
    EXPECT_NEAR(s->settings().reframe.x, 0.3 + 40 / geometry.picture.width(), 1e-9);
    EXPECT_EQ(s->settings().reframe.y, 0.5) << "the window fills the picture's height";
    // Far beyond the picture, so the position has to stop at its limit instead of following the
    // pointer.
    QTest::mouseMove(&box, grab + QPoint(900, 0));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, grab + QPoint(900, 0));
    EXPECT_NEAR(s->settings().reframe.x, 1 - half, 1e-9) << "stops at the picture's right edge";
    EXPECT_NEAR(box.windowRect()->right(), geometry.picture.right(), 1e-6);
    EXPECT_FALSE(s->player().isPlaying()) << "a drag is no click";

    // A corner of the box away from the window, pressed and released without moving, so it counts
    // as a click and starts playback.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(s->player().isPlaying());
    ASSERT_TRUE(box.scrubBar().isVisible()) << "the scrub strip shows while playing";
    // A quarter of the way along the bar. The tolerance covers the rounding to whole pixels.
    QTest::mouseClick(&box.scrubBar(), Qt::LeftButton, {}, QPoint(box.scrubBar().width() / 4, 10));
    EXPECT_NEAR(s->player().progress(), 0.25, 0.01);
    EXPECT_TRUE(s->player().isPlaying()) << "the scrub bar's press is its own";
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(s->player().isPlaying());
}

// The box as it lies on the sheet, with the shadow it casts around it.
QImage boxOnSheet(ExportSheet& sheet, double margin = 24) {
    // The box's place in the sheet's coordinates. The shadow is painted outside the box, so a
    // picture of the box alone would not have it.
    const QRect place(sheet.box().mapTo(&sheet, QPoint()), sheet.box().size());
    return renderScaled(sheet, 1).copy(place.adjusted(-margin, -margin, margin, margin));
}

TEST_F(ExportSheetTest, HoverEasesTheControlTheEdgeAndTheStripInAndTheBoxCastsItsShadow) {
    // Takes over the animations before the sheet exists, so that they move only by the steps given
    // here and the amounts can be checked halfway.
    SteppedAnimations animations;
    open(solidOf(2));
    for (AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        const std::string suffix = theme == AppTheme::dark ? "dark" : "light";
        SCOPED_TRACE(suffix);
        useTheme(theme);
        auto s = sheet();
        PreviewPlayerBox& box = s->box();
        ASSERT_FALSE(s->player().isPlaying());
        // The preview's picture (the blue solid) comes from the engine at a display frame.
        ASSERT_TRUE(settleUntil([&] { return qBlue(renderScaled(box, 1).pixel(box.width() / 8, box.height() / 2)) > 100; }));
        EXPECT_EQ(box.stripOpacity(), 0);
        EXPECT_EQ(box.controlOpacity(), 1) << "the play control shows while paused";
        EXPECT_FALSE(box.scrubBar().isVisible());
        // The picture without the strip, kept to measure how much the hovered one is darkened.
        // Both are rendered at scale 1, so the box's coordinates are the image's pixels.
        const QImage resting = renderScaled(box, 1).convertToFormat(QImage::Format_ARGB32);

        enter(box, QPointF(box.width() / 2.0, 20));
        EXPECT_TRUE(box.hovering());
        EXPECT_EQ(box.hoverAmount(), 0) << "nothing jumps";
        animations.step(60);
        EXPECT_GT(box.hoverAmount(), 0.6) << "eased out: more than half the way at half the time";
        EXPECT_LT(box.hoverAmount(), 1);
        EXPECT_TRUE(box.scrubBar().isVisible());
        EXPECT_DOUBLE_EQ(box.scrubBar().opacity(), box.hoverAmount()) << "the bar fades in with its strip";
        // The two steps add up to 140, past the end of the animation, so the amount has to rest at
        // exactly 1.
        animations.step(80);
        EXPECT_EQ(box.hoverAmount(), 1);
        EXPECT_EQ(box.stripOpacity(), 1);
        EXPECT_EQ(box.scrubBar().opacity(), 1);

        // The strip's gradient darkens the whole box, more the lower it lies, to 55 % black at the bottom.
        const QImage hovered = renderScaled(box, 1).convertToFormat(QImage::Format_ARGB32);
        // Compares the two pictures at an eighth of the width, clear of the play control in the
        // middle, at a given fraction of the height.
        const auto darkening = [&](double fraction) {
            const QPoint at(box.width() / 8, static_cast<int>(fraction * (box.height() - 1)));
            return qGray(resting.pixel(at)) - qGray(hovered.pixel(at));
        };
        EXPECT_GT(darkening(0.3), 0) << "the gradient reaches up the box, not only behind the bar";
        EXPECT_GT(darkening(0.6), darkening(0.3));
        EXPECT_GT(darkening(0.97), darkening(0.6));
        const QRgb bottomBefore = resting.pixel(box.width() / 8, box.height() - 2);
        // At 55 % black 0.45 of the brightness is left on the last row. Two pixels up the gradient
        // is slightly weaker, hence 0.46, with a few grey levels allowed for rounding.
        EXPECT_NEAR(qGray(hovered.pixel(box.width() / 8, box.height() - 2)), qGray(bottomBefore) * 0.46, 6);

        // The box's shadow lies under it, four points down: darker just below than just above.
        const QImage around = boxOnSheet(*s).convertToFormat(QImage::Format_ARGB32);
        const int mid = around.width() / 2;
        // The image has a margin of 24 pixels on each side, so these are the box's first and last
        // rows in it.
        const int top = 24, bottom = 24 + box.height() - 1;
        const QRgb sheetColour = around.pixel(2, 2);
        // How far a row in the middle column differs from the plain sheet, whose colour is taken
        // in the corner, out of the shadow's reach.
        const auto depth = [&](int y) { return std::abs(qGray(around.pixel(mid, y)) - qGray(sheetColour)); };
        EXPECT_GT(depth(bottom + 4), depth(top - 4)) << "the shadow falls down";
        EXPECT_GT(depth(bottom + 4), theme == AppTheme::dark ? 2 : 8) << "black at 30 % shows less on a dark sheet";
        EXPECT_EQ(around.pixel(mid, bottom + 22), sheetColour) << "and fades out within its radius";
        EXPECT_FALSE(saveScreen(boxOnSheet(*s), "export-preview-hovered-" + suffix).empty());

        leave(box);
        // Easing out again is fast at first too: after the same 60, less than 0.4 is left.
        animations.step(60);
        EXPECT_GT(box.hoverAmount(), 0);
        EXPECT_LT(box.hoverAmount(), 0.4);
        animations.step(80);
        EXPECT_EQ(box.hoverAmount(), 0);
        EXPECT_FALSE(box.scrubBar().isVisible()) << "faded out, the bar is gone";
        EXPECT_FALSE(saveScreen(boxOnSheet(*s), "export-preview-resting-" + suffix).empty());
    }
    useTheme(AppTheme::dark);
}

// A click gives the sheet's menus and its folder button focus, and they look just as they do without it:
// only the file-name field shows that it has focus. Reached with Tab, each shows a ring.
TEST_F(ExportSheetTest, AClickLeavesTheMenusAndTheFolderButtonDrawnUnfocused) {
    useTheme(AppTheme::dark);
    open(solidOf(3));
    auto s = sheet();
    s->activateWindow();
    // A widget in a window that is not active doesn't hold the keyboard focus, and the comparisons
    // below would show nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.get()));
    struct Case {
        const char* name;
        QWidget* control;
        QWidget* drawn;        // what paints the field behind it
        bool clickFocusShows;  // a click's focus changes the field
    } cases[] = {
        {"Format menu", s->menu("Format"), s->menu("Format"), false},
        {"Resolution menu", s->menu("Resolution"), s->menu("Resolution"), false},
        {"folder button", &s->folderButton(), &s->folderButton(), false},
        {"file-name field", &s->nameField(), s->nameField().parentWidget(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.control, nullptr);
        // The control may already have focus from opening or from the case before, and the resting
        // picture has to be taken without it.
        c.control->clearFocus();
        QApplication::processEvents();
        const QImage resting = c.drawn->grab().toImage();
        // Gives focus with the reason a click would give, without a real click, which would open
        // the menu or the folder panel.
        c.control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(c.control->hasFocus());
        const QImage clicked = c.drawn->grab().toImage();
        EXPECT_EQ(clicked != resting, c.clickFocusShows);
        // Focus must be dropped first. Setting it on a widget that already has it sends no new
        // focus event, and the Tab reason would not arrive.
        c.control->clearFocus();
        c.control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        const QImage tabbed = c.drawn->grab().toImage();
        EXPECT_NE(tabbed, resting) << "Tab's focus shows";
        // The edge in the middle of the left side: the ring lies there, in the accent colour for Tab.
        if (!c.clickFocusShows) {
            const QColor edge = tabbed.pixelColor(0, tabbed.height() / 2);
            const int apart = std::abs(edge.hue() - Palette::accentColor().hue());
            // Hues lie on a circle of 360, so the shorter way round counts: 350 and 5 are 15
            // apart, not 345.
            EXPECT_LT(std::min(apart, 360 - apart), 20) << edge.name().toStdString();
        }
    }
    s->menu("Format")->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(saveScreen(*s, "export-sheet-menu-clicked-dark").empty());
}

TEST_F(ExportSheetTest, Screens) {
    // The sound clip is needed for the second half, where the sheet is shown as a WAV export.
    Project project = withSound(solidOf(6));
    project.inPoint = 1;
    project.outPoint = 4.5;
    useTheme(AppTheme::dark);
    open(project, {"lumivane", "--export-vertical"});
    auto s = sheet();
    s->nameField().setText("Holiday cut");
    // About 200 ms of turning the loop, so that the preview's picture can arrive before the screen
    // is saved.
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    EXPECT_FALSE(saveScreen(*s, "export-sheet-vertical-dark").empty());

    useTheme(AppTheme::light);
    editor->setShowExport(true);
    // A second sheet, made after the theme has changed, while the first one still exists.
    auto wav = sheet();
    choose(wav->menu("Format"), "WAV Audio");
    EXPECT_FALSE(saveScreen(*wav, "export-sheet-wav-light").empty());
    useTheme(AppTheme::dark);
}

}  // namespace
}  // namespace lumivane
