#include "platform/av/FrameGrabber.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/av/LargePictureTurn.h"
#include "support/MediaFixtures.h"

namespace lumivane::av {
namespace {

using namespace testsupport;

// What the completions of a grabber's requests delivered, by request number.
class Completions {
public:
    struct Outcome {
        int calls = 0;
        std::optional<QImage> image;
        double time = 0;
        std::optional<Error> error;
        std::string thread;
    };

    FrameGrabber::Completion completion(int request) {
        return [this, request](std::optional<QImage> image, double time, std::optional<Error> error) {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard lock(mutex_);
            Outcome& outcome = outcomes_[request];
            ++outcome.calls;
            outcome.image = std::move(image);
            outcome.time = time;
            outcome.error = std::move(error);
            outcome.thread = name;
            ++total_;
            changed_.notify_all();
        };
    }

    // Waits until `count` completions in all have been called. The limit only keeps a broken grabber
    // from hanging the test run.
    bool waitFor(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return total_ >= count; });
    }

    Outcome operator[](int request) {
        std::lock_guard lock(mutex_);
        return outcomes_[request];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, Outcome> outcomes_;
    int total_ = 0;
};

// Holds the grabber's worker inside a completion until released, so that later requests stay pending.
class Gate {
public:
    FrameGrabber::Completion holding(FrameGrabber::Completion inner) {
        return [this, inner](std::optional<QImage> image, double time, std::optional<Error> error) {
            {
                std::unique_lock lock(mutex_);
                entered_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::seconds(60), [&] { return open_; });
            }
            inner(std::move(image), time, std::move(error));
        };
    }
    bool waitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// Which quarter of the picture is red (the rest is blue).
std::optional<Corner> redCorner(const QImage& image) {
    const int w = image.width(), h = image.height();
    const std::pair<Corner, QPoint> quarters[] = {
        {Corner::topLeft, {w / 4, h / 4}},
        {Corner::topRight, {3 * w / 4, h / 4}},
        {Corner::bottomLeft, {w / 4, 3 * h / 4}},
        {Corner::bottomRight, {3 * w / 4, 3 * h / 4}},
    };
    std::optional<Corner> found;
    for (const auto& [corner, point] : quarters) {
        const QRgb pixel = image.pixel(point);
        const bool red = qRed(pixel) > 200 && qBlue(pixel) < 60;
        const bool blue = qBlue(pixel) > 200 && qRed(pixel) < 60;
        if (!red && !blue)
            return std::nullopt;
        if (red) {
            if (found)
                return std::nullopt;
            found = corner;
        }
    }
    return found;
}

class FrameGrabberTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixtures_ = new MediaFixtures(); }
    static void TearDownTestSuite() {
        delete fixtures_;
        fixtures_ = nullptr;
    }

    // 320×240 at 25 fps, 2 s, H.264 with B-frames: blue with a red top-left quarter.
    static std::string clip() {
        return fixtures_
            ->get("quarter.mp4", joined(videoInput("color=c=blue", 320, 240, 25, 2),
                                        Arguments{"-vf", "drawbox=x=0:y=0:w=160:h=120:color=red:t=fill"},
                                        h264Options(25), Arguments{"-bf", "2"}))
            .string();
    }
    // The same clip with a display matrix asking for it to be turned clockwise.
    static std::string turned(int clockwise) {
        return fixtures_->get("turned" + std::to_string(clockwise) + ".mp4", turnedForDisplay(clip(), clockwise))
            .string();
    }
    // The first picture of a turned clip as the ffmpeg program shows it (it turns pictures upright the
    // way ffplay does).
    static QImage uprightByFFmpeg(int clockwise) {
        const auto png = fixtures_->get("upright" + std::to_string(clockwise) + ".png",
                                        {"-i", turned(clockwise), "-frames:v", "1"});
        return QImage(QString::fromStdString(png.string()));
    }

    static TrackInfo videoTrack(const std::string& path) {
        auto info = probeMediaFile(path);
        EXPECT_TRUE(info.ok()) << (info.ok() ? "" : info.error().message);
        if (info.ok())
            for (const TrackInfo& track : info->tracks)
                if (track.type == TrackType::video)
                    return track;
        ADD_FAILURE() << "no video track in " << path;
        return {};
    }

    // Grabs one picture with the settings.
    static Completions::Outcome grab(const std::string& path, double time, FrameGrabberSettings settings) {
        Completions completions;
        {
            auto grabber = makeDecodingFrameGrabber(path, videoTrack(path), std::move(settings));
            grabber->requestImage(time, completions.completion(0));
            EXPECT_TRUE(completions.waitFor(1));
        }
        return completions[0];
    }

    static MediaFixtures* fixtures_;
};

MediaFixtures* FrameGrabberTest::fixtures_ = nullptr;

TEST_F(FrameGrabberTest, EachRequestCompletesOnceOnTheWorkerInOrder) {
    // Back and forth: seeking back, staying put, moving on a little and far, past both ends.
    const double times[] = {1.5, 0.1, 0.1, 1.0, 1.02, 1.05, 1.9, 0.3, 7.0, -1.0};
    const double shown[] = {1.48, 0.08, 0.08, 1.0, 1.0, 1.04, 1.88, 0.28, 1.96, 0.0};
    const int count = std::size(times);
    Completions completions;
    std::vector<int> order;
    std::mutex orderMutex;
    {
        FrameGrabberSettings settings;
        settings.queueLabel = "grab.test";
        auto grabber = makeDecodingFrameGrabber(clip(), videoTrack(clip()), settings);
        for (int i = 0; i < count; ++i) {
            auto inner = completions.completion(i);
            grabber->requestImage(times[i], [&, i, inner](std::optional<QImage> image, double time,
                                                          std::optional<Error> error) {
                {
                    std::lock_guard lock(orderMutex);
                    order.push_back(i);
                }
                inner(std::move(image), time, std::move(error));
            });
        }
        ASSERT_TRUE(completions.waitFor(count));
    }  // the grabber is gone: nothing more may arrive
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(times[i]);
        const auto outcome = completions[i];
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.image.has_value()) << (outcome.error ? outcome.error->message : "");
        EXPECT_FALSE(outcome.error.has_value());
        EXPECT_NEAR(outcome.time, shown[i], 1e-6);
        EXPECT_EQ(outcome.thread, "grab.test");
        EXPECT_EQ(redCorner(*outcome.image), Corner::topLeft);
    }
    std::vector<int> expectedOrder(count);
    std::iota(expectedOrder.begin(), expectedOrder.end(), 0);
    EXPECT_EQ(order, expectedOrder);
}

// A library of many files: every grabber gets its pictures, yet they are all decoded by the shared
// workers, and once nothing is asked only the decoders of the three grabbers used last stay open.
TEST_F(FrameGrabberTest, ManyGrabbersShareBoundedWorkersAndKeepFewDecodersOpen) {
    constexpr int grabberCount = 24;
    const std::string path = clip();
    const TrackInfo track = videoTrack(path);
    const int decodersBefore = openGrabberDecoders();
    std::vector<std::shared_ptr<FrameGrabber>> grabbers;
    std::mutex threadsMutex;
    std::set<std::thread::id> threads;
    Completions completions;
    for (int g = 0; g < grabberCount; ++g) {
        grabbers.push_back(makeDecodingFrameGrabber(path, track, FrameGrabberSettings{}));
        for (int r = 0; r < 2; ++r) {
            auto inner = completions.completion(2 * g + r);
            grabbers.back()->requestImage(0.5 + r, [&, inner](std::optional<QImage> image, double time,
                                                              std::optional<Error> error) {
                {
                    std::lock_guard lock(threadsMutex);
                    threads.insert(std::this_thread::get_id());
                }
                inner(std::move(image), time, std::move(error));
            });
        }
    }
    ASSERT_TRUE(completions.waitFor(2 * grabberCount));
    for (int i = 0; i < 2 * grabberCount; ++i) {
        SCOPED_TRACE(i);
        const auto outcome = completions[i];
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.image.has_value()) << (outcome.error ? outcome.error->message : "");
        EXPECT_NEAR(outcome.time, 0.48 + i % 2, 1e-6);
        EXPECT_EQ(redCorner(*outcome.image), Corner::topLeft);
    }
    const auto workers = static_cast<std::size_t>(std::max(4u, std::thread::hardware_concurrency()));
    EXPECT_LE(threads.size(), workers);

    // The decoders beyond the three used last are let go of on their grabbers' queues, just after the last
    // answers; the limit only keeps a broken grabber from hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (openGrabberDecoders() - decodersBefore > 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(openGrabberDecoders() - decodersBefore, 3);

    // A grabber whose decoder was let go of opens the file again and still gets the picture asked for.
    Completions again;
    grabbers.front()->requestImage(1.0, again.completion(0));
    ASSERT_TRUE(again.waitFor(1));
    ASSERT_TRUE(again[0].image.has_value());
    EXPECT_NEAR(again[0].time, 1.0, 1e-6);
    grabbers.clear();
}

// How many threads of the process carry this name (threads inherit the name of the one that starts them).
int threadsNamed(const std::string& name) {
    int count = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) ++count;
    }
    return count;
}

// A grabber whose decoder stays open holds the decoder's threads and no more: a full HD picture is
// converted on the grabber's worker, not in bands on threads that would then wait with the decoder.
TEST_F(FrameGrabberTest, AnOpenGrabberHoldsOnlyItsDecodersThreads) {
    const std::string path =
        fixtures_->get("quarter-hd.mp4", joined(videoInput("color=c=blue", 1920, 1080, 25, 1),
                                                Arguments{"-vf", "drawbox=x=0:y=0:w=960:h=540:color=red:t=fill"},
                                                h264Options(25)))
            .string();
    const std::string label = "lumivane.grabhd";  // whole within the 15 characters a name keeps
    FrameGrabberSettings settings;
    settings.queueLabel = label;
    const int before = threadsNamed(label);
    auto grabber = makeDecodingFrameGrabber(path, videoTrack(path), settings);
    Completions completions;
    grabber->requestImage(0.4, completions.completion(0));
    ASSERT_TRUE(completions.waitFor(1));
    const auto outcome = completions[0];
    ASSERT_TRUE(outcome.image.has_value()) << (outcome.error ? outcome.error->message : "");
    EXPECT_EQ(outcome.image->width(), 1920);
    EXPECT_EQ(redCorner(*outcome.image), Corner::topLeft);
    // Its worker (while it runs the grabber's work it carries the label, and so do the threads it starts)
    // and at most four decoding threads, fewer on a machine of fewer cores.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_LE(threadsNamed(label) - before, 1 + std::min(4, cores));
    grabber.reset();
}

// A decoder of very large pictures is let go of between requests when none is waiting, and opened
// again for the next one: each request, back and forth, still gets its own picture.
TEST_F(FrameGrabberTest, VeryLargePicturesAreFoundAgainAfterTheDecoderIsLetGo) {
    const std::string large =
        fixtures_
            ->get("large.mp4", joined(videoInput("color=c=blue", 4096, 2080, 4, 1),
                                      Arguments{"-vf", "drawbox=x=0:y=0:w=2048:h=1040:color=red:t=fill"},
                                      h264Options(4)))
            .string();
    FrameGrabberSettings settings;
    settings.maxWidth = settings.maxHeight = 256;
    auto grabber = makeDecodingFrameGrabber(large, videoTrack(large), settings);
    const double times[] = {0.5, 0.25, 0.75, 0.75, 0.0};
    Completions completions;
    for (int i = 0; i < static_cast<int>(std::size(times)); ++i) {
        SCOPED_TRACE(times[i]);
        grabber->requestImage(times[i], completions.completion(i));
        ASSERT_TRUE(completions.waitFor(i + 1));
        const auto outcome = completions[i];
        ASSERT_TRUE(outcome.image.has_value()) << (outcome.error ? outcome.error->message : "");
        EXPECT_NEAR(outcome.time, times[i], 1e-6);
        EXPECT_EQ(outcome.image->width(), 256);
        EXPECT_EQ(redCorner(*outcome.image), Corner::topLeft);
    }
}

// Background work holding a large-picture turn waits while an export runs and carries on after it;
// the viewer's requests, made without a turn, are served meanwhile.
TEST_F(FrameGrabberTest, RequestsOfWorkHoldingATurnWaitForExports) {
    Completions completions;
    auto background = makeDecodingFrameGrabber(clip(), videoTrack(clip()), FrameGrabberSettings{});
    auto viewer = makeDecodingFrameGrabber(clip(), videoTrack(clip()), FrameGrabberSettings{});
    // A first picture before the export: the job's decoder is open when the export starts.
    {
        const LargePictureTurn turn(8192, 8192);
        background->requestImage(0.2, completions.completion(0));
        ASSERT_TRUE(completions.waitFor(1));
    }
    auto running = std::make_unique<LargePictureTurn::Export>();
    {
        const LargePictureTurn turn(8192, 8192);
        background->requestImage(1.0, completions.completion(1));
    }
    viewer->requestImage(1.0, completions.completion(2));
    ASSERT_TRUE(completions.waitFor(2));
    EXPECT_TRUE(completions[2].image.has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(completions[1].calls, 0) << "served during the export";
    running.reset();
    ASSERT_TRUE(completions.waitFor(3));
    const auto resumed = completions[1];
    ASSERT_TRUE(resumed.image.has_value()) << (resumed.error ? resumed.error->message : "");
    EXPECT_NEAR(resumed.time, 1.0, 1e-6);
    EXPECT_EQ(redCorner(*resumed.image), Corner::topLeft);
}

TEST_F(FrameGrabberTest, PicksTheNearestPictureWithinTheTolerance) {
    struct Case {
        double time, before, after, expected;
    };
    const Case cases[] = {
        {0.5, 0, 0, 0.48},          // the picture showing at the time
        {0.52, 0, 0, 0.52},         // exactly on a picture
        {0.51, 0, 0.04, 0.52},      // the next one is nearer and allowed
        {0.51, 0.04, 0, 0.48},      // only earlier ones allowed
        {0.505, 0.04, 0.04, 0.52},  // the nearer of the two
        {0.499, 0.04, 0.04, 0.48},
        {0.5, 0.001, 0.001, 0.48},  // nothing in the window: the one showing
        {0.99, 0, 0, 0.96},         // before a keyframe (at 1.0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time << " -" << c.before << " +" << c.after);
        FrameGrabberSettings settings;
        settings.toleranceBefore = c.before;
        settings.toleranceAfter = c.after;
        const auto outcome = grab(clip(), c.time, settings);
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.image.has_value());
        EXPECT_NEAR(outcome.time, c.expected, 1e-6);
    }
}

TEST_F(FrameGrabberTest, FitsTheMaximumSizeAndTurnsPicturesUpright) {
    struct Case {
        int clockwise;  // 0: not turned
        bool applyOrientation;
        int maxWidth, maxHeight;
        int width, height;
        Corner red;
    };
    const Case cases[] = {
        {0, true, 0, 0, 320, 240, Corner::topLeft},
        {0, true, 100, 100, 100, 75, Corner::topLeft},
        {0, true, 0, 60, 80, 60, Corner::topLeft},
        {0, true, 1000, 1000, 320, 240, Corner::topLeft},  // never scaled up
        {90, true, 0, 0, 240, 320, Corner::topRight},
        {90, true, 100, 100, 75, 100, Corner::topRight},
        {90, false, 0, 0, 320, 240, Corner::topLeft},
        {90, false, 100, 100, 100, 75, Corner::topLeft},
        {270, true, 0, 0, 240, 320, Corner::bottomLeft},
        {270, true, 120, 0, 120, 160, Corner::bottomLeft},
        {180, true, 0, 0, 320, 240, Corner::bottomRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clockwise << "° " << c.applyOrientation << " " << c.maxWidth << "x"
                                          << c.maxHeight);
        FrameGrabberSettings settings;
        settings.applyOrientation = c.applyOrientation;
        settings.maxWidth = c.maxWidth;
        settings.maxHeight = c.maxHeight;
        const auto outcome = grab(c.clockwise ? turned(c.clockwise) : clip(), 0.4, settings);
        ASSERT_TRUE(outcome.image.has_value()) << (outcome.error ? outcome.error->message : "");
        const QImage& image = *outcome.image;
        EXPECT_TRUE(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        EXPECT_EQ(redCorner(image), c.red);
    }
}

// The orientation agrees with how FFmpeg's own players show the clips upright.
TEST_F(FrameGrabberTest, TurnsPicturesLikeFFmpegsPlayers) {
    for (int clockwise : {90, 180, 270}) {
        SCOPED_TRACE(clockwise);
        const QImage reference = uprightByFFmpeg(clockwise);
        ASSERT_FALSE(reference.isNull());
        const auto outcome = grab(turned(clockwise), 0, FrameGrabberSettings{});
        ASSERT_TRUE(outcome.image.has_value());
        EXPECT_EQ(outcome.image->size(), reference.size());
        ASSERT_TRUE(redCorner(reference).has_value());
        EXPECT_EQ(redCorner(*outcome.image), redCorner(reference));
    }
}

TEST_F(FrameGrabberTest, CancelAllEndsPendingRequestsOnly) {
    Completions completions;
    Gate gate;
    auto grabber = makeDecodingFrameGrabber(clip(), videoTrack(clip()), FrameGrabberSettings{});
    grabber->requestImage(0.2, gate.holding(completions.completion(0)));
    ASSERT_TRUE(gate.waitUntilHeld());  // request 0 is done; its completion holds the worker
    for (int i = 1; i <= 3; ++i)
        grabber->requestImage(0.2 * i, completions.completion(i));
    grabber->cancelAll();
    grabber->requestImage(1.2, completions.completion(4));
    gate.open();
    ASSERT_TRUE(completions.waitFor(5));

    EXPECT_TRUE(completions[0].image.has_value());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const auto outcome = completions[i];
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.image.has_value());
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, ErrorKind::cancelled);
    }
    const auto later = completions[4];
    ASSERT_TRUE(later.image.has_value());
    EXPECT_NEAR(later.time, 1.2, 1e-6);
}

TEST_F(FrameGrabberTest, DroppingTheGrabberEndsPendingRequestsWithoutWaiting) {
    Completions completions;
    Gate gate;
    auto grabber = makeDecodingFrameGrabber(clip(), videoTrack(clip()), FrameGrabberSettings{});
    grabber->requestImage(0.2, gate.holding(completions.completion(0)));
    ASSERT_TRUE(gate.waitUntilHeld());
    grabber->requestImage(0.4, completions.completion(1));
    grabber->requestImage(0.6, completions.completion(2));
    grabber.reset();  // returns while the worker is still held
    gate.open();
    ASSERT_TRUE(completions.waitFor(3));

    EXPECT_TRUE(completions[0].image.has_value());
    for (int i = 1; i <= 2; ++i) {
        const auto outcome = completions[i];
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.image.has_value());
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, ErrorKind::cancelled);
    }
}

TEST_F(FrameGrabberTest, AFileThatCantBeReadFailsEachRequest) {
    const auto path = fixtures_->folder() / "gone.mp4";
    TrackInfo track = videoTrack(clip());
    Completions completions;
    {
        auto grabber = makeDecodingFrameGrabber(path.string(), track, FrameGrabberSettings{});
        grabber->requestImage(0, completions.completion(0));
        grabber->requestImage(1, completions.completion(1));
        ASSERT_TRUE(completions.waitFor(2));
    }
    for (int i = 0; i < 2; ++i) {
        const auto outcome = completions[i];
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.image.has_value());
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, ErrorKind::notFound);
    }
}

}  // namespace
}  // namespace lumivane::av
