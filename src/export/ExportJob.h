#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "export/ExportSettings.h"
#include "model/Result.h"
#include "render/BuiltTimeline.h"

namespace lumivane {

// Writes one built timeline to one file: the pictures composed by the timeline's compositor, encoded as
// H.264 (High profile) or HEVC with BT.709 tags, and the timeline's sound mix as AAC 48 kHz stereo, in
// an MP4 with its index at the front; or the sound alone as 24-bit PCM 48 kHz stereo in a WAVE file.
//
// The stages overlap: pictures are decoded and composed a few frames ahead on the frame source's own
// queues, converted to Y'CbCr on "lumivane.export.convert", and encoded on the serial queue
// "lumivane.export.0"; the sound is mixed and encoded on "lumivane.export.1" (for a WAV export the sound
// pair is the only one, on "lumivane.export.0"), never more than two seconds ahead of the pictures so
// the file stays interleaved. The file is finished on the queue of the pair that ends last; nothing
// waits on the main thread.
//
// The file is written under a hidden name beside the target (".<name>.lumivane-part", which no folder
// scan takes for media) and renamed over the target only once it is complete, so a failed or
// cancelled export leaves whatever file was at the target as it was and no partial file behind. With
// the settings' replacesFile off, a file already at the target is never replaced: the export fails.
// While it is written the partial file carries its job's lock (WorkingFileLock); one that a killed
// process left behind is removed the next time an export is made into that folder (removeLeftovers).
//
// Made and started on the main thread; used once. The job keeps itself alive until its completion has
// been delivered, so the caller may drop it at any time.
class ExportJob : public std::enable_shared_from_this<ExportJob> {
public:
    // Progress: the fraction 0...1 of the timeline written, in steps of at least half a percent.
    using Progress = std::function<void(double fraction)>;
    // The outcome, delivered exactly once: success, an error whose kind is ErrorKind::cancelled when the
    // job was cancelled, or the failure with its plain-sentence message.
    using Completion = std::function<void(Result<void> outcome)>;

    // Sets up the encoders for the timeline at width × height and the frame rate (which sets the
    // video bit rate and the key-frame interval: one key frame at least every 2 s). Fails with:
    //   "Couldn't set up video rendering." — the timeline has no pictures to compose;
    //   "This resolution isn't supported by the encoder." — the video encoder refuses the size;
    //   "Nothing to export." — neither pictures nor sound to write (a WAV of a timeline without sound);
    //   or the writer's own message when the file can't be made beside the target.
    // When the sound encoder can't be set up, an MP4 is written without sound, and a line on standard
    // error says so. Main thread.
    static Result<std::shared_ptr<ExportJob>> make(const BuiltTimeline& timeline, const ExportSettings& settings,
                                                   const std::filesystem::path& url, double width, double height,
                                                   double fps);
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

    // Starts reading and writing and returns at once. Both callbacks are called on the main thread
    // (through runOnMain); progress never after the completion. Call once. Main thread.
    void run(Progress progress, Completion completion);

    // Stops the job at its next picture or block of sound; its completion then reports a cancelled error
    // and the target is untouched. Any thread; harmless after the end.
    void cancel();

    // The hidden file the job writes before it is renamed over `url`.
    static std::filesystem::path partialPath(const std::filesystem::path& url);
    // Whether a file name is that of a partial file (".<name>.lumivane-part" with a name at all).
    static bool isPartialName(std::string_view fileName);
    // Removes the partial files that exports of killed processes left in `folder` (not below it): files
    // of this user with a partial file's name that no export holds. Each one removed is named in a line
    // on standard error. Returns them. Any thread.
    static std::vector<std::filesystem::path> removeLeftovers(const std::filesystem::path& folder);

    struct State;

private:
    ExportJob() = default;

    std::filesystem::path url_;
    bool replacesFile_ = true;
    double duration_ = 0;
    std::atomic<bool> cancelled_{false};
    std::shared_ptr<State> state_;
};

}  // namespace lumivane
