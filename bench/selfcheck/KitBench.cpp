// The self-test kit's two costly steps: a small frame grab (a new grabber each time, as every group's grab
// makes) and the replay of a plan in many orders.
#include <benchmark/benchmark.h>

#include <random>
#include <set>

#include "model/MediaAsset.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/FrameGrabs.h"
#include "selfcheck/kit/ReplayOrders.h"
#include "support/BenchMedia.h"

namespace lumivane {
namespace {

// A 160 × 90 grab at 2.0 s of a 1920 × 1080 H.264 clip with a keyframe every second, from a new grabber on
// a fresh probe of the file each time.
// Target: under 30 ms.
void BM_GrabSmallFrame(benchmark::State& state) {
    const std::string& file =
        benchsupport::benchMedia("grab1080.mp4", {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=4",
                                                  "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "30"});
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.path = file;
    for (auto _ : state) {
        const FrameBytes bytes = grabSmallFrameBytes(asset, 2.0);
        if (bytes.size() != 160u * 90 * 4) state.SkipWithError("no 160 x 90 frame");
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_GrabSmallFrame)->Unit(benchmark::kMillisecond);

// 50 clips on two video and two audio tracks; a plan of 20 edits on 20 of them, each later edit of a
// track waiting for the one before it on that track, played in the plan's order and 20 other orders the
// plan allows, each compared with the draft's result.
// Target: under 20 ms for the 21 orders.
void BM_ReplayOrders(benchmark::State& state) {
    Project base;
    const Uuid tracks[] = {base.videoTracks[0].id, base.videoTracks[1].id, base.audioTracks[0].id,
                           base.audioTracks[1].id};
    std::vector<Uuid> ids;
    for (int i = 0; i < 50; ++i) {
        const Uuid track = tracks[i % 4];
        const ClipKind kind = i % 4 < 2 ? ClipKind::video : ClipKind::audio;
        const Clip clip = selfTestClip(kind, track, std::nullopt, (i / 4) * 3.0, 2.5);
        base.clips.push_back(clip);
        ids.push_back(clip.id);
    }
    MagicPlan plan;
    plan.base = base;
    std::vector<int> lastOnTrack(4, -1);
    for (int t = 0; t < 20; ++t) {
        const Uuid& id = ids[static_cast<std::size_t>(t * 2)];
        MagicEdit edit = t % 4 == 0   ? MagicEdit::gain(id, 0, -6)
                         : t % 4 == 1 ? MagicEdit::fadeIn(id, 0.5)
                         : t % 4 == 2 ? MagicEdit::trimTail({id}, 2.5, 2)
                                      : MagicEdit::fadeOut(id, 0.5);
        const int track = (t * 2) % 4;
        std::vector<int> after;
        if (lastOnTrack[static_cast<std::size_t>(track)] >= 0)
            after.push_back(lastOnTrack[static_cast<std::size_t>(track)]);
        lastOnTrack[static_cast<std::size_t>(track)] = t;
        plan.tasks.push_back(MagicTask{std::move(edit), std::move(after), 0});
    }
    Project expected = base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(expected, 1);

    std::vector<TaskOrder> orders;
    TaskOrder planOrder;
    for (int t = 0; t < 20; ++t) planOrder.push_back(t);
    orders.push_back(planOrder);
    std::mt19937 random(21);
    while (orders.size() < 21) {
        std::set<int> done;
        TaskOrder order;
        while (order.size() < plan.tasks.size()) {
            std::vector<int> ready;
            for (int t = 0; t < 20; ++t)
                if (isTaskReady(t, done, plan)) ready.push_back(t);
            const int next = ready[std::uniform_int_distribution<std::size_t>(0, ready.size() - 1)(random)];
            order.push_back(next);
            done.insert(next);
        }
        orders.push_back(order);
    }

    const ReplayReport quiet{[](std::string_view) {}, false};
    for (auto _ : state) {
        int differing = 0;
        for (std::size_t i = 0; i < orders.size(); ++i)
            differing += replayOrderDiffers(i, base, orders, plan, expected, quiet) ? 1 : 0;
        if (differing != 0) state.SkipWithError("an allowed order gave another timeline");
        benchmark::DoNotOptimize(differing);
    }
}
BENCHMARK(BM_ReplayOrders)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumivane
