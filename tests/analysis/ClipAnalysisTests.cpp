// Clip analysis: the face-then-test-picture clip, single-frame measures, sampling times, stills, the
// creation date and the JSON form.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "analysis/AnalysisCache.h"
#include "analysis/ClipAnalysis.h"
#include "analysis/DrawnPictures.h"
#include "platform/files/AtomicFile.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"

namespace lumivane::testsupport {
namespace {

// Checks clip analysis from its sampling times and the measures of one picture up to whole files
// and their cached JSON. The two helpers supply the main media: a drawn face saved as a PNG, and a
// clip that shows it for 2 s before 2 s of a test picture. What load caches for a file is reached
// through analysisCacheURL. The tests of old caches depend on order: they write a cache file by
// hand first, then call load to see whether that analysis is kept or made again.
class ClipAnalysisTest : public MediaFixtureSuite {
protected:
    // Draws the face the first time it is asked for; later calls find the file in the fixture
    // folder and only return its path, so tests may call this repeatedly.
    static std::string facePicture() {
        const auto path = fixtures->folder().path() / "face.png";
        if (!std::filesystem::exists(path)) drawnFace().save(QString::fromStdString(path.string()));
        return path.string();
    }
    // Loops the still for 2 s at 30 frames a second and joins 2 s of testsrc2 to it. The concat
    // filter needs both parts alike in size, so the face's default 1920 x 1080 must match the test
    // picture's; both are also brought to yuv420p first.
    static std::string faceThenTestPicture() {
        return fixtures
            ->get("face-then-testsrc2.mp4",
                  joined(Arguments{"-loop", "1", "-framerate", "30", "-t", "2", "-i", facePicture()},
                         videoInput("testsrc2", 1920, 1080, 30, 2),
                         Arguments{"-filter_complex", "[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]concat=n=2:v=1[v]",
                                   "-map", "[v]"},
                         h264Options(60)))
            .string();
    }
};

TEST_F(ClipAnalysisTest, FaceThenTestPicture) {
    const auto analysis = ClipAnalysis::analyzeVideo(faceThenTestPicture());
    ASSERT_TRUE(analysis);
    EXPECT_NEAR(analysis->endSecond, 4, 0.05);
    ASSERT_EQ(analysis->samples.size(), 16u);
    // Each sample lies at the middle of a quarter second: sample 7 at 1.875 s is the last on the
    // face, and sample 8 at 2.125 s the first on the test picture.
    for (std::size_t i = 0; i < 16; ++i) {
        const auto& sample = analysis->samples[i];
        EXPECT_DOUBLE_EQ(sample.time, 0.125 + 0.25 * static_cast<double>(i));
        if (sample.time < 2) EXPECT_GE(sample.faces, 1) << sample.time;
        else EXPECT_EQ(sample.faces, 0) << sample.time;
        // These two stay unset here, and the JSON below must then leave out their keys altogether.
        EXPECT_FALSE(sample.aesthetic);
        EXPECT_FALSE(sample.utility);
    }
    // Motion is measured against the sample before, so the first one, with nothing before it, has
    // 0.
    EXPECT_EQ(analysis->samples[0].motion, 0);
    EXPECT_GT(analysis->samples[8].motion, 0.02);  // the picture changed
    const std::string json = analysis->toJson().value();
    EXPECT_EQ(json.find("aesthetic"), std::string::npos);
    EXPECT_EQ(json.find("utility"), std::string::npos);
    EXPECT_EQ(ClipAnalysis::fromJson(json), analysis);
}

TEST_F(ClipAnalysisTest, MeasuresOfOneFrame) {
    // Carries one picture over to the next call, so the order of the calls matters: empty at
    // first, which gives motion 0, then holding the black picture when the white one is measured.
    std::vector<std::uint8_t> previous;
    QImage black(640, 360, QImage::Format_RGB32), white(640, 360, QImage::Format_RGB32), grey(64, 64, QImage::Format_RGB32);
    black.fill(Qt::black);
    white.fill(Qt::white);
    grey.fill(QColor(128, 128, 128));
    const auto dark = measureFrame(black, 1.5, previous);
    ASSERT_TRUE(dark);
    EXPECT_NEAR(dark->luma, 0, 0.01);
    EXPECT_EQ(dark->motion, 0);
    EXPECT_EQ(dark->time, 1.5);
    EXPECT_NEAR(dark->sharpness, 0, 1e-9);
    const auto light = measureFrame(white, 2, previous);
    EXPECT_NEAR(light->luma, 1, 0.01);
    EXPECT_NEAR(light->motion, 1, 0.01);  // from black to white
    // Equal red, green and blue leave no colour to measure, whatever the brightness.
    EXPECT_NEAR(measureFrame(grey, 0, previous)->color, 0, 1e-9);

    QImage halves(96, 54, QImage::Format_RGB32);
    halves.fill(QColor(255, 0, 0));
    // The painter is a temporary that ends with this statement, so the picture is complete before
    // it is measured. Rows 0 to 26 stay red and rows 27 to 53 turn blue.
    QPainter(&halves).fillRect(0, 27, 96, 27, QColor(0, 0, 255));
    EXPECT_EQ(measureFrame(halves, 0, previous)->color, 1.5);  // far beyond the scale: held at its top
    EXPECT_GT(measureFrame(drawnFace(320, 180), 0, previous)->sharpness, 1);

    // A null picture gives no measures rather than zeros.
    EXPECT_FALSE(measureFrame(QImage(), 0, previous));
    EXPECT_EQ(countFaces(drawnFace(640, 360)), 1);
    EXPECT_EQ(countFaces(black), 0);
    // A small face (under 0.4 % of the picture) is not counted.
    QImage wide(1920, 1080, QImage::Format_RGB32);
    // The ground is the same grey as the one drawnFace paints, so the pasted rectangle shows no
    // border of its own. It covers 96 x 54 of 1920 x 1080, or 0.25 % of the picture, and the face
    // in it still less.
    wide.fill(QColor(30, 30, 30));
    QPainter(&wide).drawImage(QRect(0, 0, 96, 54), drawnFace(96, 54));
    EXPECT_EQ(countFaces(wide), 0);

    // The deviation divides by the number of values: 1 and 3 each lie 1 from the mean 2, giving 1,
    // where dividing by one less would give about 1.41. With no values the mean is NaN, so callers
    // must test for it.
    const auto [mean, deviation] = meanAndDeviation({1, 3});
    EXPECT_EQ(mean, 2);
    EXPECT_EQ(deviation, 1);
    EXPECT_TRUE(std::isnan(meanAndDeviation({}).first));
}

TEST_F(ClipAnalysisTest, SamplingTimes) {
    // Times are the middles of equal slots. 0.3 s has room for one slot of 0.25 s, and the rest of
    // the clip goes unsampled.
    EXPECT_EQ(ClipAnalysis::sampleTimes(0.3), std::vector<double>{0.125});
    const auto ten = ClipAnalysis::sampleTimes(10);
    ASSERT_EQ(ten.size(), 40u);
    EXPECT_DOUBLE_EQ(ten.back(), 9.875);
    // Quarter-second slots would make 480 samples here; the count is held at 60, so the slots
    // widen to 2 s and their middles run from 1 to 119.
    const auto long_ = ClipAnalysis::sampleTimes(120);
    ASSERT_EQ(long_.size(), 60u);
    EXPECT_DOUBLE_EQ(long_.front(), 1);
    EXPECT_DOUBLE_EQ(long_.back(), 119);

    // The same times must come out of a whole analysis of a real file, not just out of
    // sampleTimes.
    const auto tiny = fixtures->get("tiny-120s.mp4", joined(videoInput("testsrc2", 32, 18, 2, 120), h264Options(20)));
    const auto analysis = ClipAnalysis::analyzeVideo(tiny.string());
    ASSERT_TRUE(analysis);
    ASSERT_EQ(analysis->samples.size(), 60u);
    EXPECT_EQ(analysis->samples.front().time, 1);
    EXPECT_EQ(analysis->samples.back().time, 119);

    const auto brief = fixtures->get("brief.mp4", joined(videoInput("testsrc2", 32, 18, 30, 0.3), h264Options(10)));
    const auto short_ = ClipAnalysis::analyzeVideo(brief.string());
    ASSERT_TRUE(short_);
    EXPECT_EQ(short_->samples.size(), 1u);
    EXPECT_EQ(short_->samples[0].time, 0.125);
    // A clip of 0.1 s ends before the first sample time, 0.125 s, and gives no analysis.
    const auto flash = fixtures->get("flash.mp4", joined(videoInput("testsrc2", 32, 18, 30, 0.1), h264Options(10)));
    EXPECT_FALSE(ClipAnalysis::analyzeVideo(flash.string()));
}

// A video whose pictures begin 10 s into the file (cut with its timestamps kept) is sampled where its
// pictures are, in the file's seconds, as a clip's source seconds count them; an analysis cached with its
// samples counted from the file's 0 is made again.
TEST_F(ClipAnalysisTest, AVideoWhosePicturesBeginLateIsSampledWhereTheyAre) {
    const auto pictures = fixtures->get("late-pictures-source.mp4", joined(videoInput("testsrc2", 32, 18, 10, 4), h264Options(10)));
    // The streams are copied, not encoded again, with their timestamps moved 10 s on. The 4 s of
    // pictures then fill seconds 10 to 14, and the samples run from 10 + 0.125 to 10 + 3.875.
    const auto late = fixtures->get("late-pictures.mov", {"-itsoffset", "10", "-i", pictures.string(), "-c", "copy"});
    // The first pass analyses the file and the second reads what the first cached; both must give
    // the same times.
    for (const char* pass : {"made", "cached"}) {
        SCOPED_TRACE(pass);
        const auto analysis = ClipAnalysis::load(late.string(), MediaKind::video);
        ASSERT_TRUE(analysis);
        ASSERT_EQ(analysis->samples.size(), 16u);
        EXPECT_NEAR(analysis->samples.front().time, 10.125, 1e-6);
        EXPECT_NEAR(analysis->samples.back().time, 13.875, 1e-6);
        EXPECT_NEAR(analysis->endSecond, 14, 1e-6) << "the file's second its pictures end at";
    }
    // Turns a good analysis into the older form: times from 0, the end at 4, and contentClock off.
    // Load must not return it, so the first sample is again at 10.125.
    ClipAnalysis counted = *ClipAnalysis::load(late.string(), MediaKind::video);
    for (auto& s : counted.samples) s.time -= 10;
    counted.endSecond = 4;
    counted.contentClock = false;
    writeAnalysisFile(analysisCacheURL(late.string(), "clip"), *counted.toJson());
    EXPECT_NEAR(ClipAnalysis::load(late.string(), MediaKind::video)->samples.front().time, 10.125, 1e-6);
}

// An analysis cached before samples were taken where a file's content is says nothing of it: for a file
// whose content starts late it is made again, also when its first sample lies inside the content (a
// 4-minute file starting 1.4 s in was sampled from its 2.0 s on, over its pictures' length); for a file
// whose content starts at 0 it counts the same, and is kept.
TEST_F(ClipAnalysisTest, AnalysesCachedBeforeAreMadeAgainForALateFile) {
    const auto fromZero = fixtures->get("four-minutes.mp4", joined(videoInput("testsrc2", 32, 18, 2, 240), h264Options(20)));
    const auto late = fixtures->get("four-minutes-late.mov", {"-itsoffset", "1.4", "-i", fromZero.string(), "-c", "copy"});
    ClipAnalysis before;
    before.endSecond = 240;
    before.contentClock = false;
    // Over 240 s the 60 slots are 4 s wide, so the first time is 2.0. The luma is set by hand, not
    // measured from the pictures.
    for (double t : ClipAnalysis::sampleTimes(240)) {
        ClipAnalysis::Sample s;
        s.time = t;
        s.luma = 0.9;
        before.samples.push_back(s);
    }
    ASSERT_EQ(before.samples.front().time, 2.0);
    const std::string json = before.toJson().value();
    ASSERT_EQ(json.find("contentClock"), std::string::npos) << "the form caches had";

    // The cache file has to be in place before load is called, or load would simply make a new
    // analysis and the test would prove nothing.
    writeAnalysisFile(analysisCacheURL(late.string(), "clip"), json);
    const auto remade = ClipAnalysis::load(late.string(), MediaKind::video);
    ASSERT_TRUE(remade);
    EXPECT_TRUE(remade->contentClock);
    ASSERT_EQ(remade->samples.size(), 60u);
    EXPECT_NEAR(remade->samples.front().time, 1.4 + 2, 0.001) << "sampled over the content, in the file's seconds";
    EXPECT_NEAR(remade->endSecond, 241.4, 0.01);
    EXPECT_EQ(ClipAnalysis::fromJson(readWholeFile(analysisCacheURL(late.string(), "clip"), 1 << 20).value()), remade)
        << "and cached so";

    // The very same JSON, now cached for the file that starts at 0, must come back unchanged.
    writeAnalysisFile(analysisCacheURL(fromZero.string(), "clip"), json);
    EXPECT_EQ(ClipAnalysis::load(fromZero.string(), MediaKind::video), ClipAnalysis::fromJson(json))
        << "a file whose content starts at 0 keeps its analysis";
}

// A phone's HEIC photo is measured like any other still: the face in it is found.
TEST_F(ClipAnalysisTest, AHeicPhotoIsMeasuredWithItsFaces) {
    const auto path = fixtures->folder().path() / "face.heic";
    ASSERT_TRUE(writeHeic(path, drawnFace()));
    const auto still = ClipAnalysis::analyzeStill(path.string());
    ASSERT_TRUE(still);
    ASSERT_EQ(still->samples.size(), 1u);
    EXPECT_EQ(still->samples[0].faces, 1);
}

TEST_F(ClipAnalysisTest, StillsCreationDatesAndTheCache) {
    const auto still = ClipAnalysis::load(facePicture(), MediaKind::image);
    ASSERT_TRUE(still);
    // A still has no length of its own; its analysis ends at 5 s and holds a single sample at 0.
    EXPECT_EQ(still->endSecond, 5.0);
    ASSERT_EQ(still->samples.size(), 1u);
    EXPECT_EQ(still->samples[0].time, 0);
    EXPECT_EQ(still->samples[0].motion, 0);
    EXPECT_EQ(still->samples[0].faces, 1);
    EXPECT_TRUE(std::filesystem::exists(analysisCacheURL(facePicture(), "clip")));
    EXPECT_FALSE(ClipAnalysis::load((fixtures->folder().path() / "none.png").string(), MediaKind::image));

    const auto dated = fixtures->get("dated.mp4", joined(videoInput("testsrc2", 32, 18, 10, 1), h264Options(10),
                                                         Arguments{"-metadata", "creation_time=2024-05-01T10:20:30Z"}));
    const auto video = ClipAnalysis::load(dated.string(), MediaKind::video);
    ASSERT_TRUE(video);
    ASSERT_TRUE(video->created);
    // The first number is the creation time above in Unix seconds. The analysis counts from an
    // epoch 978307200 s later, which makes it 736251630.
    EXPECT_DOUBLE_EQ(*video->created, 1714558830.0 - 978307200.0);
    // The cache serves whatever kind is asked for.
    EXPECT_EQ(ClipAnalysis::load(dated.string(), MediaKind::image), video);
    EXPECT_EQ(ClipAnalysis::fromJson(readWholeFile(analysisCacheURL(dated.string(), "clip"), 1 << 20).value()), video);

    ClipAnalysis bad = *video;
    // JSON has no form for NaN, so one such measure makes toJson give nothing instead of a damaged
    // cache file.
    bad.samples[0].sharpness = std::nan("");
    EXPECT_FALSE(bad.toJson());
    // Neither a sample holding a time alone nor a form holding just an empty list is accepted as
    // an analysis.
    EXPECT_FALSE(ClipAnalysis::fromJson(R"({"duration":1,"samples":[{"time":0}]})"));
    EXPECT_FALSE(ClipAnalysis::fromJson(R"({"samples":[]})"));
}

}  // namespace
}  // namespace lumivane::testsupport
