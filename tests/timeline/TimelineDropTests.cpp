/*
 * Checks what the timeline canvas previews while something is dragged over it and what lands in
 * the project on the drop. Synthetic Qt drag events go to the canvas, which answers through the
 * event's accepted state and its ghosts, dropInfo, fileGhostLabel and snapLine; the editor's
 * project and undo stack show what was committed. Tests put tracks, clips and assets into the
 * fixture's project before open() and make later changes through the editor. Clips from dropped
 * files arrive only after an import, so that test waits for them and then calls the placing step
 * directly.
 */
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "editor/DragMimeData.h"
#include "platform/TempFolder.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

using testsupport::addClip;

// Turns plain paths into file URLs, the form in which file managers hand over dragged files;
// nothing here checks that the paths exist. Drag events hold a bare pointer to the result, so it
// has to live until the event is delivered. A temporary inside the call expression lives long
// enough.
std::unique_ptr<QMimeData> files(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
}

struct DropTest : testsupport::CanvasFixture {
    // Synthetic drag events, as the window system sends them for a drag from another program: an enter
    // first (Qt passes moves on only after one), then moves.
    bool inside = false;
    // Both events are built and one is picked by reference, which works because QDragEnterEvent
    // derives from QDragMoveEvent. Passing enter starts a fresh drag even while one is inside.
    // toPoint() rounds, so an x of 301.3 arrives as 301.
    Qt::DropAction moveTo(QPointF point, const QMimeData& data, bool enter = false) {
        QDragMoveEvent move(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent first(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QDragMoveEvent& event = enter || !inside ? first : move;
        QApplication::sendEvent(canvas.get(), &event);
        inside = true;
        // The event carries a drop action even when the widget ignored it, so the action counts
        // only after acceptance.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    // A new enter at the same point comes first, so the drop does not depend on where an earlier
    // move left the preview. The answer to that enter is not looked at: the drop event goes out
    // even after a refusal, and its own accepted state is the result.
    bool dropAt(QPointF point, const QMimeData& data) {
        moveTo(point, data, true);
        QDropEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
        inside = false;
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(canvas.get(), &event);
        inside = false;
    }
    // The path leads to no media; what matters to the tests is the length, the kind and the
    // returned id, from which dragString() builds a payload.
    Uuid addAsset(double duration, MediaKind kind = MediaKind::video, bool sound = false) {
        MediaAsset a;
        a.id = Uuid::random();
        a.name = "asset";
        a.path = "/nowhere/asset.mov";
        a.kind = kind;
        a.endSecond = duration;
        a.fps = 25;
        a.hasAudio = sound;
        project.assets.push_back(a);
        return a.id;
    }
    static std::unique_ptr<QMimeData> payloads(const std::string& dragString) { return dragMimeData(dragString); }
    // The middle of the new-video and new-audio bands.
    double newVideoY() const {
        // The layout has its own vertical coordinates while pointer events use the view's, hence
        // viewY().
        return canvas->coordinates().viewY(canvas->layout.videoZoneY + TimelineLayout::bandHeight / 2);
    }
    double newAudioY() const {
        return canvas->coordinates().viewY(canvas->layout.audioZoneY + TimelineLayout::bandHeight / 2);
    }
};

TEST_F(DropTest, FilesShowOneLabelledPlaceholderAndLeavingClearsThePreview) {
    open();
    const auto three = files({"/media/Beach.mov", "/media/Dunes.mov", "/media/Sea.wav"});
    EXPECT_EQ(moveTo(at(video(0), 2), *three, true), Qt::CopyAction);
    ASSERT_EQ(canvas->ghosts.size(), 1u);
    // One ghost stands for all the files. They are imported only after the drop, so it is 5 s long
    // and has no asset id yet.
    const Clip& ghost = canvas->ghosts[0];
    EXPECT_EQ(canvas->fileGhostLabel, "Beach + 2 more");
    EXPECT_DOUBLE_EQ(ghost.duration, 5);
    EXPECT_DOUBLE_EQ(ghost.start, 2);
    EXPECT_EQ(ghost.trackID, video(0));
    EXPECT_EQ(ghost.kind, ClipKind::video);
    EXPECT_EQ(ghost.color, (RGBA{0.16, 0.16, 0.2, 1}));
    EXPECT_FALSE(ghost.assetID);

    // A plain move with other data in the same drag: label, kind and track are worked out anew.
    // The lane decides the kind, so even a .mov gives an audio ghost here.
    EXPECT_EQ(moveTo(at(audio(1), 1), *files({"/media/Beach.mov"})), Qt::CopyAction);
    EXPECT_EQ(canvas->fileGhostLabel, "Beach");
    EXPECT_EQ(canvas->ghosts[0].kind, ClipKind::audio);
    EXPECT_EQ(canvas->ghosts[0].trackID, audio(1));

    leave();
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_FALSE(canvas->fileGhostLabel);
    EXPECT_FALSE(canvas->dropInfo);
    EXPECT_FALSE(canvas->snapLine);

    // Neither files nor payloads: nothing previewed, the drop refused.
    QMimeData nothing;
    // The text begins like the app's own drag strings but holds no valid id, so the drag itself is
    // refused. A well-formed id of an unknown asset is another case: that drag is answered with
    // copy and shows no ghosts.
    nothing.setText(QStringLiteral("lumivane:not-an-id,,"));
    EXPECT_EQ(moveTo(at(video(0), 2), nothing, true), Qt::IgnoreAction);
    EXPECT_FALSE(dropAt(at(video(0), 2), nothing));
    EXPECT_TRUE(editor->project().clips.empty());
}

TEST_F(DropTest, TheLaneChoosesBothTargetsAndLockedTracksAreSteppedOver) {
    Track third = Track::make(TrackKind::video);
    third.locked = true;
    project.videoTracks.push_back(third);
    open();
    const auto title = payloads("lumivane:text");
    struct Case {
        const char* where;
        double y;
        Uuid video, audio;
    };
    // A row picks the tracks of its own index for picture and sound. Where no audio track has that
    // index, the last one, A2, is taken. Where the video track is locked, the target falls back to
    // V1, not to its neighbour V2.
    const std::vector<Case> cases{
        {"V2 with two audio tracks", rowY(video(1)), video(1), audio(1)},
        {"A2", rowY(audio(1)), video(1), audio(1)},
        {"A1", rowY(audio(0)), video(0), audio(0)},
        {"locked V3", rowY(third.id), video(0), audio(1)},
        {"the new-video band", newVideoY(), newVideoTrackID, audio(1)},
        {"the new-audio band (V3 is locked)", newAudioY(), video(0), newAudioTrackID},
    };
    for (const Case& c : cases) {
        // Only the first row of the table sends an enter; the rest are moves of one drag, so each
        // target has to come from the current position and not from the row before.
        ASSERT_EQ(moveTo({300, c.y}, *title), Qt::CopyAction) << c.where;
        ASSERT_TRUE(canvas->dropInfo) << c.where;
        EXPECT_EQ(canvas->dropInfo->video, c.video) << c.where;
        EXPECT_EQ(canvas->dropInfo->audio, c.audio) << c.where;
    }

    // One audio track: V2 pairs with A1. Every video track locked: a new one.
    editor->commit([&](Project& p) { p.audioTracks.erase(1); });
    // The number of rows has changed, so the canvas goes through a pass before rowY() reads the
    // layout again. Locking tracks, as below, removes no row.
    pass();
    ASSERT_EQ(moveTo({300, rowY(video(1))}, *title), Qt::CopyAction);
    EXPECT_EQ(canvas->dropInfo->audio, audio(0));
    editor->commit([&](Project& p) { p.videoTracks.editEach([](Track& t) { t.locked = true; }); });
    ASSERT_EQ(moveTo({300, rowY(video(1))}, *title), Qt::CopyAction);
    EXPECT_EQ(canvas->dropInfo->video, newVideoTrackID);
    EXPECT_EQ(canvas->ghosts[0].trackID, newVideoTrackID);
}

TEST_F(DropTest, PayloadsFollowEachOtherOnFramesAndUnknownAssetsGiveNoGhosts) {
    const Uuid a = addAsset(3.0);
    const Uuid b = addAsset(2.5);
    open();
    const auto both = payloads(dragString(std::vector<Uuid>{a, b}));
    ASSERT_EQ(moveTo(at(video(0), 10), *both, true), Qt::CopyAction);
    ASSERT_EQ(canvas->ghosts.size(), 2u);
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start, 10);
    // The second asset starts where the first ends: 10 + 3.0 = 13.
    EXPECT_DOUBLE_EQ(canvas->ghosts[1].start, 13);
    EXPECT_EQ(canvas->ghosts[1].assetID, b);

    // A start off the frame grid lands on the nearest frame.
    moveTo({canvas->xForTime(10) + 1.3, rowY(video(0))}, *both);
    // At 25 fps a time on the grid is a whole number of frames: 10.04 × 25 = 251, which rounding
    // leaves alone.
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start * 25, std::round(canvas->ghosts[0].start * 25));

    // Unknown assets: copy is answered, nothing is shown, the drop is refused; a known one after an unknown
    // one keeps its 5-second gap.
    const Uuid stranger = Uuid::random();
    EXPECT_EQ(moveTo(at(video(0), 10), *payloads(dragString(std::vector<Uuid>{stranger})), true), Qt::CopyAction);
    EXPECT_TRUE(canvas->ghosts.empty());
    EXPECT_FALSE(dropAt(at(video(0), 10), *payloads(dragString(std::vector<Uuid>{stranger}))));
    moveTo(at(video(0), 10), *payloads(dragString(std::vector<Uuid>{stranger, a})));
    ASSERT_EQ(canvas->ghosts.size(), 1u);
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start, 15);
    // Neither the previews nor the refused drop may leave anything in the history.
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(DropTest, BothEndsSnapWithOneTickPerNewTarget) {
    addClip(project, video(0), ClipKind::solid, 0, 4);
    addClip(project, video(1), ClipKind::solid, 20, 1);
    open();
    editor->setSnapping(true);
    // Far from the positions below, so that a snap seen here comes from a clip's edge.
    editor->playhead = 50;
    const auto title = payloads("lumivane:text");  // 5 s
    const int ticks = canvas->alignmentTicks();
    // 7 points past the end of the first clip is still within reach, so the start is pulled back
    // to 4. The title's end, near 9, has no edge close to it.
    moveTo({canvas->xForTime(4) + 7, rowY(video(0))}, *title, true);
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start, 4);
    EXPECT_EQ(canvas->snapLine, 4.0);
    EXPECT_EQ(canvas->alignmentTicks(), ticks + 1);
    moveTo({canvas->xForTime(4) + 5, rowY(video(0))}, *title);  // along the same target
    EXPECT_EQ(canvas->alignmentTicks(), ticks + 1);
    // The end meets the clip at 20: the start moves to 15.
    moveTo({canvas->xForTime(15) - 6, rowY(video(0))}, *title);
    EXPECT_DOUBLE_EQ(canvas->ghosts[0].start, 15);
    EXPECT_EQ(canvas->snapLine, 20.0);
    EXPECT_EQ(canvas->alignmentTicks(), ticks + 2);
    // A title from 9 to 14 s has neither end near the edges at 0, 4, 20 and 21.
    moveTo({canvas->xForTime(9), rowY(video(0))}, *title);
    EXPECT_FALSE(canvas->snapLine);

    // The preview with the snap line, drawn for a person to look at, in both themes.
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        moveTo({canvas->xForTime(5), rowY(video(1))}, *files({"/media/Beach.mov", "/media/Dunes.mov", "/media/Sea.wav"}));
        // Twice the pixels with a device pixel ratio of 2: drawPass() still draws in the canvas's
        // own coordinates, and the picture comes out sharp.
        QImage image(canvas->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        QPainter painter(&image);
        canvas->drawPass(painter);
        painter.end();
        EXPECT_FALSE(testsupport::saveScreen(image, theme == AppTheme::dark ? "timeline-drop" : "timeline-drop-light")
                         .empty());
    }
}

TEST_F(DropTest, DropsOverwriteWhatTheyCoverAndTheNewAudioBandAddsOneTrack) {
    const Uuid long_ = addClip(project, video(0), ClipKind::video, 0, 20).id;
    const Uuid a = addAsset(2, MediaKind::audio);
    const Uuid b = addAsset(3, MediaKind::audio);
    open();
    // The 5 s title covers 8 to 13 of the clip from 0 to 20. What it covers is cut out and the
    // rest stays as two parts, all in one undo step.
    EXPECT_TRUE(dropAt(at(video(0), 8), *payloads("lumivane:text")));
    EXPECT_EQ(undoSteps(), 1u);
    std::vector<std::pair<double, double>> spans;
    for (const Clip& c : editor->project().clips)
        if (c.trackID == video(0)) spans.push_back({c.start, c.end()});
    std::sort(spans.begin(), spans.end());
    EXPECT_EQ(spans, (std::vector<std::pair<double, double>>{{0, 8}, {8, 13}, {13, 20}}));
    // One of the two remaining parts keeps the id of the clip that was cut.
    EXPECT_TRUE(byID(long_));
    EXPECT_TRUE(canvas->ghosts.empty());
    // A widget has keyboard focus only in the active window, and a test run may not have one; then
    // the focus cannot be checked.
    EXPECT_TRUE(canvas->hasFocus() || !canvas->isActiveWindow());

    const std::size_t tracks = editor->project().audioTracks.size();
    // Both sounds go onto one new track, not one track each, and the track and its clips share an
    // undo step.
    EXPECT_TRUE(dropAt({canvas->xForTime(1), newAudioY()}, *payloads(dragString(std::vector<Uuid>{a, b}))));
    EXPECT_EQ(editor->project().audioTracks.size(), tracks + 1);
    EXPECT_EQ(undoSteps(), 2u);
    const Uuid added = editor->project().audioTracks[tracks].id;
    std::size_t onNew = 0;
    for (const Clip& c : editor->project().clips) onNew += c.trackID == added;
    EXPECT_EQ(onNew, 2u);
    editor->undo();
    EXPECT_EQ(editor->project().audioTracks.size(), tracks);
}

TEST_F(DropTest, DroppedFilesLandAtTheDropPointAndStaleTargetsAreFoundAgain) {
    testsupport::TempFolder folder;
    using testsupport::joined;
    const auto tone = testsupport::makeMediaFile(folder, "tone.wav",
                                                 joined(testsupport::sineInput(44100, 1), testsupport::Arguments{"-c:a", "pcm_s16le"}));
    const auto beep = testsupport::makeMediaFile(folder, "beep.wav",
                                                 joined(testsupport::sineInput(44100, 2, 880), testsupport::Arguments{"-c:a", "pcm_s16le"}));
    ASSERT_FALSE(tone.empty());
    ASSERT_FALSE(beep.empty());
    open();
    // The drop is accepted and the ghosts go at once, while the clips appear when the import is
    // done; hence the wait on the clip count.
    EXPECT_TRUE(dropAt(at(audio(1), 4), *files({tone.string(), "/nowhere/missing.wav", beep.string()})));
    EXPECT_TRUE(canvas->ghosts.empty());
    ASSERT_TRUE(runUntil([&] { return editor->project().clips.size() == 2; }, 60000));
    std::vector<double> starts;
    for (const Clip& c : editor->project().clips) {
        EXPECT_EQ(c.trackID, audio(1));
        starts.push_back(c.start);
    }
    std::sort(starts.begin(), starts.end());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_DOUBLE_EQ(starts[0], 4);
    EXPECT_NEAR(starts[1], 5, 0.05);  // the missing file leaves no gap

    // The target track was deleted, then another was locked, while the import ran.
    const std::vector<MediaAsset> assets(editor->project().assets.begin(), editor->project().assets.end());
    // The random id belongs to no track, like the id of a video track deleted since the drop; the
    // audio target still exists.
    const TimelineCanvas::DropInfo gone{Uuid::random(), audio(1), 30};
    TimelineCanvas::placeImported(assets, gone, *editor, editor->documentLoads());
    std::size_t onV1 = 0;
    for (const Clip& c : editor->project().clips) onV1 += c.trackID == video(0) || c.trackID == audio(1);
    EXPECT_EQ(editor->project().clips.size(), 4u);
    // Counts clips on V1 and on A2 together: the two from the drop and the two just placed, so
    // none went elsewhere.
    EXPECT_EQ(onV1, 4u);
    editor->commit([&](Project& p) { p.audioTracks.editEach([](Track& t) { t.locked = true; }); });
    TimelineCanvas::placeImported(assets, gone, *editor, editor->documentLoads());
    EXPECT_EQ(editor->project().audioTracks.size(), 3u);  // a new audio track took them
    EXPECT_EQ(editor->project().clips.size(), 6u);

    // Another document was opened meanwhile: nothing is placed.
    const std::uint64_t before = editor->documentLoads();
    editor->load(Project(), std::nullopt, false);
    TimelineCanvas::placeImported(assets, gone, *editor, before);
    EXPECT_TRUE(editor->project().clips.empty());
}

}  // namespace
}  // namespace lumivane
