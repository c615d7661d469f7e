#include "media/FFmpegConversion.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "media/FileStamp.h"
#include "media/MediaRuntime.h"
#include "model/Uuid.h"
#include "platform/av/Deinterlacer.h"
#include "platform/av/MediaReader.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

namespace lumivane {

namespace fs = std::filesystem;

std::vector<std::string> defaultFFmpegCandidates() {
    std::vector<std::string> candidates;
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) candidates.push_back((self.parent_path() / "ffmpeg").string());
    candidates.push_back("/usr/local/bin/ffmpeg");
    candidates.push_back("/usr/bin/ffmpeg");
    return candidates;
}

std::optional<std::string> findFFmpeg(const std::vector<std::string>& candidates) {
    for (const auto& path : candidates) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

namespace {

std::int64_t fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// How long a conversion may go without writing anything: longer for longer sources.
std::chrono::milliseconds stallLimitFor(const std::string& source) {
    double seconds = 0;
    if (auto info = av::probeMediaFile(source); info.ok()) seconds = info->duration();
    return std::chrono::milliseconds(static_cast<std::int64_t>((20 + 0.5 * std::min(seconds, 86400.0)) * 1000));
}

// One lock per output path, so that two conversions of the same source never overlap.
std::shared_ptr<std::mutex> outputLock(const std::string& out) {
    static std::mutex guard;
    static std::map<std::string, std::weak_ptr<std::mutex>> locks;
    std::lock_guard hold(guard);
    auto& weak = locks[out];
    auto lock = weak.lock();
    if (!lock) {
        lock = std::make_shared<std::mutex>();
        weak = lock;
    }
    return lock;
}

bool opens(const std::string& path) { return openMedia(path).has_value(); }

}  // namespace

bool runFFmpegProcess(const std::string& ffmpeg, const std::vector<std::string>& arguments,
                      const std::string& progressFile, std::chrono::milliseconds stallLimit,
                      const std::atomic<bool>* cancel) {
    std::vector<std::string> all{ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child runs in a process group of its own, so that whatever it starts goes with it, and dies with
    // the thread that waits for it (the program included): a conversion never outlives its program.
    // Between fork and exec only calls that are safe in a child of a threaded process.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the program ended before the line above took effect
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0) ::_exit(127);
        for (int fd : {0, 1, 2}) ::dup2(null, fd);
        ::execv(ffmpeg.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid < 0) return false;
    ::setpgid(pid, pid);  // also from here, so the group exists whichever of the two runs first

    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    std::int64_t lastSize = -2;
    // Ends the group (ffmpeg and anything it left running) and reaps ffmpeg. Called while ffmpeg is not
    // yet reaped, so its number, which names the group, can't have gone to another process meanwhile.
    auto finish = [pid] {
        ::kill(-pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    for (;;) {
        siginfo_t info{};
        const int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited == 0 && info.si_pid == pid) return finish();
        if (waited < 0 && errno != EINTR) return false;
        if (!progressFile.empty()) {
            std::int64_t size = fileSize(progressFile);
            if (size != lastSize) {
                lastSize = size;
                lastProgress = Clock::now();
            }
        } else {
            lastProgress = Clock::now();
        }
        bool stalled = Clock::now() - lastProgress > stallLimit;
        if (stalled || (cancel && cancel->load())) {
            finish();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool audioDecodes(const std::string& path) {
    auto info = av::probeMediaFile(path);
    if (!info.ok()) return true;  // nothing to read, so no sound to get wrong
    const av::TrackInfo* audio = nullptr;
    for (const auto& t : info->tracks)
        if (t.type == av::TrackType::audio) { audio = &t; break; }
    if (!audio) return true;
    int rate = audio->sampleRate > 0 ? audio->sampleRate : 48000;
    auto reader = av::MediaReader::openAudio(path, audio->streamIndex, av::TimeRange{0, 1},
                                             av::AudioOutput{rate, std::max(1, audio->channels)});
    if (!reader.ok()) return false;
    auto first = (*reader)->nextAudio();
    return first.ok() && first->has_value();
}

fs::path convertedFolder() { return AppPaths::applicationSupportSubfolder("Converted"); }

bool soundKnownUndecodable(const std::string& copyPath) {
    std::error_code ec;
    return fs::exists(copyPath + ".nosound", ec);
}

std::optional<std::string> convertWithFFmpeg(const std::string& source, const ConversionOptions& options) {
    auto ffmpeg = findFFmpeg(options.ffmpegCandidates);
    if (!ffmpeg) return std::nullopt;
    // Only regular files: ffmpeg would wait for ever on a pipe with no writer, or read a device.
    if (!RegularFile::open(source)) return std::nullopt;

    const std::string stem = cacheFileName(source);
    const fs::path folder = convertedFolder();
    const std::string out = (folder / (stem + ".mov")).string();
    const std::string marker = out + ".nosound";

    auto lock = outputLock(out);
    std::unique_lock hold(*lock, std::try_to_lock);
    if (!hold.owns_lock()) {
        hold.lock();  // another conversion of this very file ran meanwhile: take its copy
        if (opens(out)) return out;
    }

    // ffmpeg picks the container from the name, so the working name ends in ".mov" as well.
    const std::string work = (folder / ("." + stem + "." + Uuid::random().string().substr(0, 8) + ".mov")).string();
    const auto stallLimit = stallLimitFor(source);
    auto run = [&](std::vector<std::string> codec) {
        std::vector<std::string> args{"-y", "-i", "file:" + source, "-map", "0:v:0?", "-map", "0:a:0?"};
        args.insert(args.end(), codec.begin(), codec.end());
        args.push_back("file:" + work);
        return runFFmpegProcess(*ffmpeg, args, work, stallLimit, options.cancel);
    };
    std::error_code ec;
    auto accept = [&](bool soundDecodes) -> std::optional<std::string> {
        if (!moveIntoPlace(work, out).ok()) return std::nullopt;
        if (soundDecodes) fs::remove(marker, ec);
        else (void)writeFileAtomically(marker, "");
        return out;
    };

    std::optional<std::string> result;
    bool transcode = true;
    for (bool tagged : {true, false}) {
        std::vector<std::string> tag = tagged ? std::vector<std::string>{"-tag:v", "hvc1"} : std::vector<std::string>{};
        auto remux = [&] {
            std::vector<std::string> codec{"-c", "copy"};
            codec.insert(codec.end(), tag.begin(), tag.end());
            return run(codec) && opens(work);
        };
        if (!remux()) continue;
        if (audioDecodes(work)) { result = accept(true); transcode = false; break; }
        std::vector<std::string> reencode{"-c:v", "copy"};
        reencode.insert(reencode.end(), tag.begin(), tag.end());
        reencode.insert(reencode.end(), {"-c:a", "aac", "-b:a", "256k"});
        if (run(reencode) && opens(work) && audioDecodes(work)) { result = accept(true); transcode = false; break; }
        if (remux()) { result = accept(false); transcode = false; break; }
        break;  // the untagged copy is not tried once the tagged one ran
    }
    // Interlaced pictures (DV, MPEG-2 from broadcast) are deinterlaced as they are transcoded: the copy's
    // codec is coded progressive, so its pictures would no longer say they hold two fields.
    if (transcode &&
        run({"-vf", av::Deinterlacer::filter(), "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
             "yuv420p", "-c:a", "aac", "-b:a", "256k"}) &&
        opens(work))
        result = accept(true);
    if (!result) fs::remove(work, ec);
    return result;
}

}  // namespace lumivane
