#include "platform/av/PlayerItem.h"

#include <QCoreApplication>

#include <optional>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/av/Player.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"

namespace lumivane::av {
namespace {

// Composes a 4 × 2 frame whose first byte is the frame number, holding every frame from `gate` on
// until the test opens it.
class GatedCompositor : public VideoCompositor {
public:
    Result<VideoFrame> compose(const CompositionRequest& request) override {
        const auto n = static_cast<int>(std::lround(request.compositionTime * 30));
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return n < gate_; });
        VideoFrame frame;
        frame.width = 4;
        frame.height = 2;
        frame.bytesPerLine = 16;
        frame.pixels = std::make_shared<std::vector<std::uint8_t>>(32, static_cast<std::uint8_t>(n));
        return frame;
    }
    void open(int gate) {
        {
            std::lock_guard lock(mutex_);
            gate_ = gate;
        }
        wake_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    int gate_ = 0;
};

std::shared_ptr<PlayerItem> itemOf(std::shared_ptr<GatedCompositor> compositor, double seconds) {
    VideoComposition vc;
    vc.compositor = compositor;
    vc.instruction = std::make_shared<VideoCompositionInstruction>(
        MediaTimeRange{MediaTime{0, 60000}, MediaTime::fromSeconds(seconds)}, std::vector<std::int32_t>{});
    vc.frameDuration = MediaTime{1, 30};
    vc.renderWidth = 4;
    vc.renderHeight = 2;
    return PlayerItem::make(std::make_shared<const Composition>(), vc);
}

template <class Pred>
bool waitFor(Pred done) {
    // A minute is only a guard against hanging: the frames come as soon as the compositor lets them.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

// While composing lags behind playing, the newest frame already composed stays on show rather than
// nothing; requests too far behind to be shown are dropped for what plays next.
TEST(PlayerItemTest, LaggingFramesKeepTheNewestOnShowAndSkipAhead) {
    auto compositor = std::make_shared<GatedCompositor>();
    auto item = itemOf(compositor, 2);
    compositor->open(2);
    item->prefetch(0, true);
    ASSERT_TRUE(waitFor([&] { return item->isComposed(1 / 30.0); }));

    // Frame 3 is due; 2 and 3 are held up.
    item->prefetch(3 / 30.0, true);
    ASSERT_TRUE(item->hasNewFrame(3 / 30.0));
    auto frame = item->copyFrame(3 / 30.0);
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame->picture.pixels)[0], 1);
    EXPECT_NEAR(frame->displayTime, 1 / 30.0, 1e-12);
    EXPECT_FALSE(item->hasNewFrame(3 / 30.0));

    // Far behind: the old requests go, and the frames from the play position on are composed.
    item->prefetch(20 / 30.0, true);
    compositor->open(1000);
    ASSERT_TRUE(waitFor([&] { return item->isComposed(27 / 30.0); }));
    frame = item->copyFrame(20 / 30.0);
    ASSERT_TRUE(frame);
    EXPECT_EQ((*frame->picture.pixels)[0], 20);
    const auto composed = item->composedCount();
    EXPECT_LE(composed, 2 + 1 + 8 + 1);  // 0, 1, at most the one under way, the new window
}

// A new look and the frames made in the old one: kept ones stay to be shown at once (the new
// compositor makes nothing yet), unless the frame rate or size changed; remade and dropped ones go.
TEST(PlayerItemTest, ANewLookKeepsOrDropsTheFramesMade) {
    using Composed = PlayerItem::Composed;
    struct Case {
        const char* name;
        Composed composed;
        MediaTime frameDuration;
        double width;
        bool kept;
    };
    const Case cases[] = {
        {"kept", Composed::keep, MediaTime{1, 30}, 4, true},
        {"kept, but another frame rate", Composed::keep, MediaTime{1, 25}, 4, false},
        {"kept, but another size", Composed::keep, MediaTime{1, 30}, 8, false},
        {"remade", Composed::remake, MediaTime{1, 30}, 4, false},
        {"dropped", Composed::drop, MediaTime{1, 30}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compositor = std::make_shared<GatedCompositor>();
        auto item = itemOf(compositor, 2);
        compositor->open(1000);
        item->prefetch(0, true);
        ASSERT_TRUE(waitFor([&] { return item->isComposed(7 / 30.0); }));

        auto held = std::make_shared<GatedCompositor>();
        VideoComposition look = item->videoComposition();
        look.compositor = held;
        look.frameDuration = c.frameDuration;
        look.renderWidth = c.width;
        item->setVideoComposition(look, c.composed);
        for (int n = 0; n < 8; ++n) EXPECT_EQ(item->isComposed(n / 30.0), c.kept) << "frame " << n;
        held->open(1000);
        if (c.composed != Composed::drop) {
            EXPECT_TRUE(waitFor([&] { return item->isComposed(0); }));
        }
    }
}

// Playing while a seek waits for a frame that takes long to compose (one far from a keyframe): the
// clock stands at the target, so the display asking for the frames due "now" never leaves the seek's
// frame behind; the seek lands once it is composed and the clock runs from there.
TEST(PlayerTest, ASeekThatTakesLongHoldsTheClockAtItsTargetWhilePlaying) {
    testsupport::ManualClock time;
    Player player(time.clock());
    auto compositor = std::make_shared<GatedCompositor>();
    auto item = itemOf(compositor, 4);
    player.replaceCurrentItem(item);
    std::optional<bool> landed;
    player.seek(2, 0, 0, [&](bool finished) { landed = finished; });
    player.setRate(1.0);

    // A second of display refreshes, each asking for the frames that play from the player's time.
    for (int i = 0; i < 30; ++i) {
        time.advance(1 / 30.0);
        item->prefetch(player.currentTime(), true);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(player.currentTime(), 2);
    EXPECT_FALSE(player.hostTime(2.5));
    EXPECT_FALSE(landed);

    compositor->open(1000);
    ASSERT_TRUE(testsupport::spinUntil([&] { return landed.has_value(); }, 30000)) << "the seek never landed";
    EXPECT_TRUE(*landed);
    EXPECT_EQ(player.currentTime(), 2);
    time.advance(0.5);
    EXPECT_NEAR(player.currentTime(), 2.5, 1e-9);
    ASSERT_TRUE(player.hostTime(3));
    EXPECT_NEAR(*player.hostTime(3), time.now() + 0.5, 1e-9);

    // A seek overtaken by another ends too, and the clock waits for the newer one's frame.
    std::optional<bool> first, second;
    player.seek(1, 0, 0, [&](bool finished) { first = finished; });
    player.seek(3, 0, 0, [&](bool finished) { second = finished; });
    ASSERT_TRUE(testsupport::spinUntil([&] { return first && second; }, 30000));
    EXPECT_FALSE(*first);
    EXPECT_TRUE(*second);
    EXPECT_EQ(player.currentTime(), 3);
}

}  // namespace
}  // namespace lumivane::av
