#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <atomic>
#include <cmath>
#include <fstream>
#include <future>

#include "TimelineTestSupport.h"
#include "media/MediaRuntime.h"
#include "support/EventLoop.h"
#include "support/HdrPatterns.h"
#include "support/HeldPasses.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
using RGB = std::array<int, 3>;

// Frames of a small generated edit, composed by a frame source, written as PNG files and probed.
class TimelineFrames : public MediaFixtureSuite {
protected:

    static std::filesystem::path colorClip(const std::string& color) {
        return fixtures->get(color + ".mp4", joined(videoInput("color=c=" + color, 160, 120, 30, 3), h264Options(15)));
    }

    Uuid add(const std::filesystem::path& path) {
        const Uuid id = addOpened(project_, media_, path.string());
        EXPECT_FALSE(id.isNil()) << path;
        return id;
    }

    // The frame at t through a PNG file: {r, g, b} at (x, y).
    RGB probe(double t, int x, int y) {
        if (!source_) {
            auto built = BuiltTimeline::build(project_, media_, pictureParameters(160, 120));
            EXPECT_TRUE(built);
            built_ = std::move(*built);
            source_ = built_.makeFrameSource();
        }
        auto frame = source_->frame(t);
        EXPECT_TRUE(frame) << (frame ? "" : frame.error().message);
        if (!frame) return {-1, -1, -1};
        const QImage image(frame->pixels->data(), frame->width, frame->height, frame->bytesPerLine,
                           QImage::Format_ARGB32_Premultiplied);
        const QString file = QString::fromStdString((fixtures->folder() / ("frame-" + std::to_string(t) + ".png")).string());
        EXPECT_TRUE(image.save(file));
        const QImage read(file);
        const QRgb pixel = read.pixel(x, y);
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }

    static void expectNear(RGB actual, RGB expected, int tolerance, const std::string& what) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], tolerance) << what << " channel " << c;
    }

    void twoClips(std::optional<Transition> transition, double secondSourceStart) {
        const Uuid red = add(colorClip("red")), blue = add(colorClip("blue"));
        project_.width = 160;
        project_.height = 120;
        project_.clips.push_back(videoClip(project_, red, 0, 2, 0));
        Clip second = videoClip(project_, blue, 2, 1, secondSourceStart);
        second.transitionIn = transition;
        project_.clips.push_back(second);
    }

    Project project_;
    MediaStore media_;
    BuiltTimeline built_;
    std::unique_ptr<av::CompositionFrameSource> source_;
};

constexpr RGB red{254, 0, 0}, blue{0, 0, 254}, black{0, 0, 0};

TEST_F(TimelineFrames, Cut) {
    twoClips(std::nullopt, 0);
    expectNear(probe(1.0, 80, 60), red, 8, "before the cut");
    expectNear(probe(2.0, 80, 60), blue, 8, "at the cut");
    expectNear(probe(2.9, 80, 60), blue, 8, "after the cut");
}

TEST_F(TimelineFrames, Dissolve) {
    // The blue clip has media before its in point, so the dissolve runs before the cut, 1…2 s.
    twoClips(Transition{TransitionKind::dissolve, 1}, 1);
    expectNear(probe(0.9, 80, 60), red, 8, "before");
    expectNear(probe(1.5, 80, 60), {127, 0, 127}, 10, "half way");
    expectNear(probe(2.1, 80, 60), blue, 8, "after");
}

TEST_F(TimelineFrames, DipToBlack) {
    // Centred on the cut: 1.5…2.5 s, out to black and back in.
    twoClips(Transition{TransitionKind::dipToBlack, 1}, 0);
    expectNear(probe(1.75, 80, 60), {127, 0, 0}, 10, "half out");
    expectNear(probe(2.0, 80, 60), black, 6, "at the cut");
    expectNear(probe(2.25, 80, 60), {0, 0, 127}, 10, "half in");
}

TEST_F(TimelineFrames, Wipe) {
    twoClips(Transition{TransitionKind::wipe, 1}, 1);
    // Half way the incoming picture covers the left half.
    expectNear(probe(1.5, 40, 60), blue, 8, "left");
    expectNear(probe(1.5, 120, 60), red, 8, "right");
}

TEST_F(TimelineFrames, TransformAndGrade) {
    twoClips(std::nullopt, 0);
    project_.clips.edit(0).transform = ClipTransform{0.5, 0.25, 0, std::nullopt};
    ColorGrade mono;
    mono.saturation = -100;
    project_.clips.edit(1).grade = mono;
    expectNear(probe(1.0, 120, 60), red, 8, "moved right");
    expectNear(probe(1.0, 40, 60), black, 4, "the left is uncovered");
    expectNear(probe(1.0, 120, 20), black, 4, "half height");
    const RGB grey = probe(2.5, 80, 60);
    EXPECT_NEAR(grey[0], grey[1], 3) << "no colour left";
    EXPECT_NEAR(grey[1], grey[2], 3);
    EXPECT_GT(grey[0], 5);
}

// Photos are drawn upright and fitted into the frame, whatever kind of file they came in.
TEST_F(TimelineFrames, PhotosOfEveryKindAreDrawnUpright) {
    TempFolder folder;
    ASSERT_TRUE(writeHeic(folder / "phone.heic", cornerPicture(), 6));
    putFile(folder / "turned.webp", withWebpExifOrientation(fileBytes(cornerPhoto(*fixtures, "photo.webp")), 64, 32, 6));
    const std::pair<std::filesystem::path, int> photos[] = {
        {cornerPhoto(*fixtures, "photo.webp"), 1}, {cornerPhoto(*fixtures, "photo.tiff"), 1},
        {cornerPhoto(*fixtures, "photo.heic"), 1}, {folder / "phone.heic", 6}, {folder / "turned.webp", 6},
    };
    for (const auto& [path, orientation] : photos) {
        SCOPED_TRACE(path.string());
        project_ = Project();
        source_.reset();
        std::optional<std::optional<MediaAsset>> imported;
        media_.importFile(path.string(), std::nullopt, [&](std::optional<MediaAsset> asset) { imported = asset; });
        ASSERT_TRUE(spinUntil([&] { return imported.has_value(); }));
        ASSERT_TRUE(*imported);
        const MediaAsset& photo = **imported;
        ASSERT_TRUE(spinUntil([&] { return media_.stills.count(photo.id) != 0; }));
        project_.width = 160;
        project_.height = 120;
        project_.assets.push_back(photo);
        Clip still = clipOn(project_, ClipKind::image, 0, 2);
        still.assetID = photo.id;
        project_.clips.push_back(still);

        // Where the picture's blue square and the red beside it land once it is fitted and centred.
        const CornerLook look = cornerLook(orientation);
        const double scale = std::min(160.0 / look.width, 120.0 / look.height);
        const double left = (160 - scale * look.width) / 2, top = (120 - scale * look.height) / 2;
        auto at = [&](int x, int y) { return probe(1.0, int(left + scale * x), int(top + scale * y)); };
        expectNear(at(look.blueX, look.blueY), blue, 40, "the square");
        expectNear(at(look.redX, look.redY), red, 40, "beside it");
    }
}

TEST_F(TimelineFrames, HdrSourcesShowTheColoursTheyWereMadeOf) {
    // Clips made as phones make them (HEVC Main 10, BT.2020, HLG or PQ, SDR white at reference white) of
    // the six test colours, drawn at their own size and at half of it.
    for (HdrKind kind : {HdrKind::hlg, HdrKind::pq}) {
        const std::string name = kind == HdrKind::hlg ? "hlg" : "pq";
        const auto picture = fixtures->folder() / (name + "-pattern.yuv");
        ASSERT_TRUE(writeHdrPatternPicture(picture, kind, 192, 108));
        const auto clip = fixtures->get(name + ".mp4", hdrPatternClip(picture, kind, 1, 192, 108));
        for (int width : {192, 96}) {
            Project project;
            MediaStore media;
            const Uuid asset = addOpened(project, media, clip.string());
            ASSERT_EQ(media.runtimes[asset]->sourceColor, kind == HdrKind::hlg ? SourceColor::hlg : SourceColor::pq);
            project.width = width;
            project.height = width * 108 / 192;
            project.clips.push_back(videoClip(project, asset, 0, 1, 0));
            auto built = BuiltTimeline::build(project, media, pictureParameters(project.width, project.height));
            ASSERT_TRUE(built);
            auto frame = built->makeFrameSource()->frame(0.5);
            ASSERT_TRUE(frame) << frame.error().message;
            for (int k = 0; k < 6; ++k) {
                const QRgb p = QImage(frame->pixels->data(), frame->width, frame->height, frame->bytesPerLine,
                                      QImage::Format_ARGB32_Premultiplied)
                                   .pixel(frame->width * (2 * k + 1) / 12, frame->height / 2);
                const auto& expected = patternColours()[static_cast<std::size_t>(k)];
                expectNear({qRed(p), qGreen(p), qBlue(p)}, {expected[0], expected[1], expected[2]}, 8,
                           name + " at " + std::to_string(width) + ", colour " + std::to_string(k));
            }
        }
    }
}

// A reversed picture that is slow to decode holds up every frame but one for live playback, which goes
// on without it; a frame not wanted any more stops waiting.
TEST_F(TimelineFrames, OnlyLivePlaybackGoesOnWithoutAReversedPicture) {
    // Ten pictures, each a flat grey of luma 16 + 20n telling its number n.
    const auto clip = fixtures->get(
        "counting.mp4", joined(lavfiInput("nullsrc=s=160x120:r=10:d=1,geq=lum='16+20*N':cb=128:cr=128"), h264Options(10)));
    project_.width = 160;
    project_.height = 120;
    const Uuid id = addReversedClip(project_, media_, clip.string(), 1);
    ASSERT_FALSE(id.isNil());
    const auto frames = media_.runtimes.at(id)->reverseFrames();
    ASSERT_TRUE(frames);
    frames->setLiveWait(std::chrono::seconds(0));
    HeldPasses held(*frames);
    const auto built = BuiltTimeline::build(project_, media_, pictureParameters(160, 120));
    ASSERT_TRUE(built);
    auto number = [](const Result<av::VideoFrame>& frame) {
        if (!frame) return -1;
        const int grey = (*frame->pixels)[static_cast<std::size_t>(frame->bytesPerLine) * 60 + 80 * 4 + 1];
        return static_cast<int>(std::lround(grey / 255.0 * 219.0 / 20.0));
    };

    // Live: composed at once, without the picture (black).
    av::CompositionFrameSource::Options options;
    options.live = true;
    av::CompositionFrameSource playing(built->composition, built->videoComposition, options);
    EXPECT_EQ(number(playing.frame(0.05)), 0);

    // Any other use waits for it; abandoned meanwhile, the frame fails as cancelled.
    const auto exporting = built->makeFrameSource();
    std::atomic<bool> abandon = false;
    auto given = std::async(std::launch::async, [&] { return exporting->frame(0.05, [&] { return abandon.load(); }); });
    EXPECT_EQ(given.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << "it didn't wait";
    abandon = true;
    const auto cancelled = given.get();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, ErrorKind::cancelled);

    // Once decoded: the exact picture, the last before 0.95 s of the source.
    held.letGo();
    EXPECT_EQ(number(exporting->frame(0.05)), 9);
}

}  // namespace
}  // namespace lumivane
