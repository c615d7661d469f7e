// Frame labelling: frame times, folding labels into tags, the summary, and the local model's keywords
// through a stub server on loopback.
#include <QImage>
#include <QPainter>

#include <future>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "analysis/FrameSampling.h"
#include "analysis/SceneTagStore.h"
#include "support/EventLoop.h"
#include "support/MediaFixtures.h"
#include "support/StubModel.h"

namespace lumivane::testsupport {
namespace {

std::vector<double> rounded(const std::vector<double>& times) {
    std::vector<double> out;
    for (double t : times) out.push_back(std::round(t * 100) / 100);
    return out;
}

TEST(SceneLabellingTest, FrameTimes) {
    EXPECT_EQ(rounded(SceneTagStore::classificationTimes(5)),
              (std::vector<double>{0.31, 0.94, 1.56, 2.19, 2.81, 3.44, 4.06, 4.69}));
    EXPECT_EQ(SceneTagStore::modelTimes(5), (std::vector<double>{1.25, 3.75}));
    const auto thirty = SceneTagStore::classificationTimes(30);
    ASSERT_EQ(thirty.size(), 20u);
    EXPECT_DOUBLE_EQ(thirty.front(), 0.75);
    EXPECT_DOUBLE_EQ(thirty.back(), 29.25);
    EXPECT_EQ(SceneTagStore::modelTimes(30), (std::vector<double>{2.5, 7.5, 12.5, 17.5, 22.5, 27.5}));
    EXPECT_EQ(SceneTagStore::classificationTimes(13.4).size(), 13u);
    EXPECT_EQ(SceneTagStore::modelTimes(13.4).size(), 4u);
    EXPECT_TRUE(SceneTagStore::classificationTimes(std::nan("")).empty());
    EXPECT_TRUE(SceneTagStore::classificationTimes(0).empty());
}

TEST(SceneLabellingTest, FoldsLabelsIntoTags) {
    const auto tags = SceneTagStore::tagsFromLabels({
        {0.3125, {{"dog", 0.9}, {"faint", 0.3}}},
        {0.9375, {{"dog", 0.3}, {"faint", 0.34}, {"cat", 0.456}}},
        {1.5625, {{"dog", 0.5}, {"faint", 0.2}}},
    });
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0], (SceneTags::Tag{"dog", 0.9, {0.31, 1.56}}));
    EXPECT_EQ(tags[1], (SceneTags::Tag{"cat", 0.46, {0.94}}));

    struct Fixed : FrameClassifier {
        std::vector<Label> classify(const QImage&) override { return {{"water_body", 0.5}, {"noise", 0.19}}; }
    } fixed;
    EXPECT_EQ(SceneTagStore::classifyFrame(QImage(4, 4, QImage::Format_RGB32), fixed),
              (std::vector<FrameClassifier::Label>{{"water body", 0.5}}));
}

TEST(SceneLabellingTest, KeywordsFromReply) {
    const auto keywords = SceneTagStore::keywordsFromReply(
        "Beach, palm trees., red sports car parked, Sunny!,  , a long sentence that says what the whole scene shows");
    EXPECT_EQ(keywords, (std::vector<std::string>{"beach", "palm trees", "sunny"}));
    EXPECT_FALSE(SceneTagStore::keywordsFromReply(" , ... ,"));
    std::string many;
    for (int i = 0; i < 15; ++i) many += "w" + std::to_string(i) + ",";
    EXPECT_EQ(SceneTagStore::keywordsFromReply(many)->size(), 12u);
}

// Runs the blocking call on a thread of its own while the main loop serves the stub.
template <class F>
auto awaitOffMain(F work) {
    auto result = std::async(std::launch::async, std::move(work));
    EXPECT_TRUE(spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 600000));
    return result.get();
}

class SceneLabellingMediaTest : public MediaFixtureSuite {};

TEST_F(SceneLabellingMediaTest, ModelKeywordsThroughTheEndpoint) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const auto still = (fixtures->folder().path() / "green.png").string();
    ASSERT_TRUE(picture.save(QString::fromStdString(still)));

    struct Fixed : FrameClassifier {
        std::vector<Label> classify(const QImage&) override { return {{"beach", 0.8}}; }
    };
    StubModel model("Beach, palm trees., red sports car parked, Sunny!,  , a long sentence that says what the whole scene shows");
    SceneTagStore::Labeller labeller{std::make_shared<Fixed>(), model.endpoint(), 600};
    const auto tags = awaitOffMain([&] { return SceneTagStore::tagImage(still, labeller); });
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->tags, (std::vector<SceneTags::Tag>{{"beach", 0.8, {0}}, {"palm trees", 0.6, {0}}, {"sunny", 0.6, {0}}}));
    ASSERT_TRUE(model.request.is_object());
    EXPECT_EQ(model.request["model"], "test-model");
    EXPECT_EQ(model.request["messages"][0]["content"], SceneTagStore::modelInstructions);
    EXPECT_EQ(model.request["messages"][1]["content"][0]["text"], "Keywords for this frame:");
    EXPECT_TRUE(model.request["messages"][1]["content"][1]["image_url"]["url"].get<std::string>().starts_with("data:image/jpeg;base64,"));

    // Off, or a model that doesn't read pictures: nobody is asked.
    const int before = model.connections;
    SceneTagStore::Labeller off{std::make_shared<Fixed>(), std::nullopt, 10};
    SceneTagStore::Labeller blind{std::make_shared<Fixed>(), model.endpoint(false), 10};
    EXPECT_FALSE(SceneTagStore::modelKeywords(picture, off));
    EXPECT_FALSE(SceneTagStore::modelKeywords(picture, blind));
    EXPECT_EQ(SceneTagStore::tagImage(still, blind)->tags.size(), 1u);
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(model.connections, before);

    // A model that never answers gives no keywords once the limit has passed. (The limit leaves a busy
    // machine ample time to connect; the stub counts the connection when its loop comes round to it.)
    StubModel silent("", true);
    SceneTagStore::Labeller waiting{std::make_shared<Fixed>(), silent.endpoint(), 3};
    EXPECT_FALSE(awaitOffMain([&] { return SceneTagStore::modelKeywords(picture, waiting); }));
    EXPECT_TRUE(spinUntil([&] { return silent.connections >= 1; }, 60000));
    EXPECT_EQ(silent.connections, 1);

    // Not on loopback: ignored.
    EXPECT_FALSE(ModelEndpoint::isLoopback(QUrl("http://example.com:8080/v1")));
    EXPECT_FALSE(ModelEndpoint::isLoopback(QUrl("http://10.0.0.1/v1")));
    EXPECT_TRUE(ModelEndpoint::isLoopback(QUrl("http://127.3.0.1/v1")));
    EXPECT_TRUE(ModelEndpoint::isLoopback(QUrl("http://[::1]:80/v1")));
    EXPECT_TRUE(ModelEndpoint::isLoopback(QUrl("http://localhost/v1")));
}

TEST_F(SceneLabellingMediaTest, VideoTagsAndSummary) {
    const auto video = fixtures->get("five.mp4", joined(videoInput("testsrc2", 64, 36, 10, 5), h264Options(10))).string();
    // Labels that change from frame to frame: beach peaks at 0.912 on the second frame, sky at 0.5.
    struct Changing : FrameClassifier {
        int calls = 0;
        std::vector<Label> classify(const QImage&) override {
            ++calls;
            if (calls == 2) return {{"beach", 0.912}, {"sky", 0.5}};
            return {{"beach", 0.3}, {"sky", 0.25}};
        }
    };
    Changing summaryClassifier;
    EXPECT_EQ(SceneTagStore::labelSummary(video, 5, summaryClassifier), "beach 0.91, sky 0.50");
    EXPECT_EQ(summaryClassifier.calls, 8);

    SceneTagStore::Labeller labeller{std::make_shared<Changing>(), std::nullopt, 10};
    const auto tags = SceneTagStore::tagVideo(video, {0, 5}, labeller);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->tags, (std::vector<SceneTags::Tag>{{"beach", 0.91, {0.94}}, {"sky", 0.5, {0.94}}}));
    // The same pictures 10 s into a file (cut with its timestamps kept) are looked at where its content is.
    const auto late = fixtures->get("five-late.mov", {"-itsoffset", "10", "-i", video, "-c", "copy"}).string();
    const auto lateTags = SceneTagStore::tagVideo(late, {10, 15}, SceneTagStore::Labeller{std::make_shared<Changing>(), std::nullopt, 10});
    ASSERT_TRUE(lateTags);
    EXPECT_EQ(lateTags->tags, (std::vector<SceneTags::Tag>{{"beach", 0.91, {10.94}}, {"sky", 0.5, {10.94}}}));

    EXPECT_FALSE(SceneTagStore::tagVideo((fixtures->folder().path() / "missing.mp4").string(), {0, 5}, labeller));
    EXPECT_FALSE(SceneTagStore::tagImage((fixtures->folder().path() / "missing.png").string(), labeller));
}

// Quitting while a video is labelled ends the labelling at the next frame, with no tags kept for the file.
// The stop is for the whole process, so it is tried in a child process of its own.
TEST_F(SceneLabellingMediaTest, QuittingStopsVideoLabellingBetweenFrames) {
    const auto video = fixtures->get("five.mp4", joined(videoInput("testsrc2", 64, 36, 10, 5), h264Options(10))).string();
    struct Quitting : FrameClassifier {
        int calls = 0;
        std::vector<Label> classify(const QImage&) override {
            if (++calls == 1) stopBackgroundAnalyses();
            return {{"beach", 0.9}};
        }
    };
    const auto labelWhileQuitting = [&video] {
        auto classifier = std::make_shared<Quitting>();
        const auto tags = SceneTagStore::tagVideo(video, {0, 5}, SceneTagStore::Labeller{classifier, std::nullopt, 10});
        std::exit(!tags && classifier->calls == 1 ? 0 : 1);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(labelWhileQuitting(),
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lumivane::testsupport
