/*
 * Measures two costs for each imported file: making its reversed sound, and fetching its last
 * frames from the end towards the start. Both depend on the store's runtime entry for the asset,
 * which tells whether the sound is ready and hands out the frame source. The sound goes first, and
 * its wait ends before the frames are asked for. All files share one store for the length of the
 * call.
 */
#include "selfcheck/bench/ReverseBenchmark.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <system_error>

#include "analysis/MediaAnalysis.h"
#include "media/FileStamp.h"
#include "media/MediaStore.h"
#include "platform/av/ReverseAudio.h"
#include "platform/av/ReverseFrames.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"

namespace lumivane {

namespace {

// Each limit gets its own full pass over the same moments, the smaller first.
constexpr std::int64_t sizeLimits[] = {1920, 3840};
constexpr double longestBackwards = 6.0;  // seconds asked for, from the end
constexpr double lowestRate = 24.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Makes the asset's reversed sound afresh and writes its line.
void timeReversedSound(MediaStore& media, const MediaAsset& asset, const std::string& name,
                       const SelfTestLineSink& log, const SelfTestLimits& limits) {
    // The cached sound is named after the converted copy when there is one, else after the file
    // itself. A name built from the original path alone would miss it for converted files.
    const std::string playable = asset.playablePath.value_or(asset.path);
    std::error_code ignored;
    // With an error code given, a failed removal doesn't throw, and a file that isn't there is no
    // error.
    std::filesystem::remove(ReverseAudio::cacheFolder() / (cacheFileName(playable) + ".wav"), ignored);

    const auto started = Clock::now();
    // Without a job there is nothing to wait for and the line is still written. The inner callback
    // holds done by value because it may run after the outer lambda has returned.
    if (auto job = media.prepareReversedAudio(asset.id))
        (void)awaitCompletion<bool>([&](std::function<void(bool)> done) { job->whenFinished([done] { done(true); }); },
                                    limits.importLimit);
    const double seconds = secondsSince(started);
    // Looked up after the wait, and the wait's own result is dropped: ready depends on whether the
    // reversed sound is there now.
    const auto runtime = media.runtimes.find(asset.id);
    const bool ready = runtime != media.runtimes.end() && runtime->second->reversedAudio.has_value();
    log("RBENCH " + name + " " + ReportText::fixed(asset.contentLength(), 1) + "s long: sound reversed in " +
        ReportText::fixed(seconds, 2) + "s (ready=" + (ready ? "yes" : "no") + ")");
}

// Asks the reversed-frame source for the frames of the last seconds, last first, and writes one line per
// size limit.
void timeBackwardsFrames(ReverseFrames& frames, const MediaAsset& asset, const std::string& name,
                         const SelfTestLineSink& log) {
    const double rate = asset.fps >= lowestRate ? asset.fps : lowestRate;  // a rate that isn't a number too
    // A 10 s file at 30 fps asks for 6 x 30 = 180 frames; a 2.5 s file at 24 fps asks for 60.
    const auto asked = static_cast<std::int64_t>(std::floor(std::min(asset.contentLength(), longestBackwards) * rate));
    for (const std::int64_t limit : sizeLimits) {
        const auto started = Clock::now();
        std::int64_t delivered = 0;
        // Steps back one frame at a time: with the end at 10 s and 30 fps, the requests go 10,
        // 9.967 and so on down to 4.033.
        for (std::int64_t j = 0; j < asked; ++j)
            if (frames.frame(limit, asset.endSecond - static_cast<double>(j) / rate)) ++delivered;
        const double seconds = secondsSince(started);
        // The rate counts the frames asked for, delivered or not: 180 in 0.75 s is 240 fps. A time
        // of zero prints 0 instead of dividing by it.
        log("RBENCH " + name + " backwards at " + std::to_string(limit) + " px: " + std::to_string(delivered) + "/" +
            std::to_string(asked) + " frames, " + ReportText::fixed(seconds > 0 ? asked / seconds : 0, 0) +
            " fps (needs " + ReportText::fixed(asset.fps, 0) + ")");
    }
}

}  // namespace

void reverseBench(const std::vector<std::filesystem::path>& files, const SelfTestLineSink& log,
                  const SelfTestLimits& limits) {
    MediaStore media;
    MediaAnalysis::follow(media);
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        const auto imported = importInTime(media, file, limits.importLimit);
        if (!imported || !*imported) {
            log("RBENCH can't open " + name);
            continue;
        }
        const MediaAsset& asset = **imported;
        // An asset of the audio kind is taken even when its sound flag isn't set.
        if (asset.hasAudio || asset.kind == MediaKind::audio) timeReversedSound(media, asset, name, log, limits);
        const auto runtime = media.runtimes.find(asset.id);
        // Without a runtime entry there is no frame source to ask, so the file gets no backwards
        // lines.
        if (runtime == media.runtimes.end()) continue;
        if (const auto frames = runtime->second->reverseFrames()) timeBackwardsFrames(*frames, asset, name, log);
    }
}

}  // namespace lumivane
