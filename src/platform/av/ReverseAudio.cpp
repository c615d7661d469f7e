/*
 * Reverses a track's sound in two passes, because decoding runs forward only while the result
 * begins with the last frame. The first pass decodes to 16-bit stereo and gathers it in a working
 * file; the second reads that file block by block from its end, turns each block round and writes
 * it behind a WAV header. Memory use stays bounded by the gathering buffer and two blocks, however
 * long the sound is. One frame is 4 bytes throughout, and offsets and sizes rely on that.
 */
#include "platform/av/ReverseAudio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/Uuid.h"
#include "platform/av/MediaReader.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"

namespace lumivane::ReverseAudio {

namespace {

constexpr std::size_t pendingLimit = 4u << 20;  // forward bytes gathered before each write
constexpr std::size_t blockFrames = 0x40000;    // frames per reversed block (1 MiB)

Error soundError() { return makeError(ErrorKind::failed, failureMessage); }

// Lowest byte first, whatever the machine's own order: 48000 (0xBB80) in 4 bytes gives 80 BB 00
// 00.
void putLE(std::uint8_t* p, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Full scale is 32767 on both sides, so -32768 is never produced. The cast cuts towards zero,
// hence the half added first: 0.5 scales to 16383.5 and becomes 16384.
std::int16_t toPcm16(float sample) {
    float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);  // halves away from zero
}

// The forward frames, kept in an unlinked-on-close working file in the temporary folder.
class RawFile {
public:
    RawFile() {
        path_ = std::filesystem::temp_directory_path() / (Uuid::random().string() + ".raw");
        // O_EXCL refuses a file that already exists, and a failed open leaves fd_ negative for
        // ok() to report.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    ~RawFile() {
        if (fd_ >= 0) ::close(fd_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    bool ok() const { return fd_ >= 0; }
    // A write may take only part of the bytes or be interrupted by a signal, so it goes on until
    // all are out. size_ grows only after the whole block is written.
    bool append(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        size_ += bytes.size();
        return true;
    }
    // Reads at a given offset without moving the file position that append writes at. Reaching the
    // end of the file before size bytes are read counts as failure.
    bool readAt(std::uint64_t offset, std::uint8_t* into, std::size_t size) const {
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    std::uint64_t size() const { return size_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace

std::filesystem::path cacheFolder() { return AppPaths::applicationSupportSubfolder("Reversed"); }

// The sizes are 32-bit, so frames may be at most 1073741814 before dataSize + 36 wraps round;
// reverse checks its limit before calling. One second at 48000 gives a data size of 192000 and a
// RIFF size of 192036, which leaves out the first 8 bytes of the file.
std::array<std::uint8_t, 44> wavHeader(std::uint32_t frames, std::uint32_t sampleRate) {
    std::array<std::uint8_t, 44> h{};
    std::uint32_t dataSize = frames * 4;
    std::memcpy(h.data(), "RIFF", 4);
    putLE(h.data() + 4, dataSize + 36, 4);
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::memcpy(h.data() + 12, "fmt ", 4);
    putLE(h.data() + 16, 16, 4);
    putLE(h.data() + 20, 1, 2);
    putLE(h.data() + 22, 2, 2);
    putLE(h.data() + 24, sampleRate, 4);
    putLE(h.data() + 28, sampleRate * 4, 4);
    putLE(h.data() + 32, 4, 2);
    putLE(h.data() + 34, 16, 2);
    std::memcpy(h.data() + 36, "data", 4);
    putLE(h.data() + 40, dataSize, 4);
    return h;
}

Result<void> reverse(const av::MediaFileInfo& asset, const av::TrackInfo& track,
                     const std::filesystem::path& destination) {
    // A missing or very low rate falls back to 48000. The reader's output and the header must use
    // this same value, or the sound would play at the wrong speed.
    const int rate = track.sampleRate >= 8000 ? track.sampleRate : 48000;
    auto reader = av::MediaReader::openAudio(asset.path, track.streamIndex, track.range, av::AudioOutput{rate, 2});
    if (!reader.ok()) return soundError();

    RawFile raw;
    if (!raw.ok()) return makeError(ErrorKind::io, "Couldn't make a working file for the reversed sound.");

    // Forward pass: 16-bit stereo frames into the working file.
    std::vector<std::uint8_t> pending;
    // Pending bytes are written only after passing the limit, so the spare room takes the buffer
    // that crosses it without a reallocation, up to 65536 bytes.
    pending.reserve(pendingLimit + 65536);
    for (;;) {
        auto buffer = (*reader)->nextAudio();
        if (!buffer.ok()) return soundError();
        if (!*buffer) break;
        const auto& samples = (*buffer)->samples;
        const std::size_t at = pending.size();
        pending.resize(at + samples.size() * 2);
        std::uint8_t* out = pending.data() + at;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Going through the unsigned type keeps the bit pattern for the split: -2 is 0xFFFE,
            // stored as FE FF.
            auto v = static_cast<std::uint16_t>(toPcm16(samples[i]));
            out[2 * i] = static_cast<std::uint8_t>(v);
            out[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        if (pending.size() > pendingLimit) {
            if (!raw.append(pending)) return soundError();
            pending.clear();
        }
        // Checked during decoding too, so that an overlong sound stops early instead of filling
        // the disk.
        if (raw.size() / 4 > maximumFrames) return soundError();
    }
    if (!raw.append(pending)) return soundError();
    const std::uint64_t frames = raw.size() / 4;
    // The last append came after the loop's check, and the count must be within the limit before
    // it is narrowed to 32 bits for the header.
    if (frames > maximumFrames) return soundError();

    // Backward pass into the destination, which is replaced only when every byte is written.
    auto out = AtomicFileWriter::open(destination);
    if (!out.ok()) return out.error();
    auto header = wavHeader(static_cast<std::uint32_t>(frames), static_cast<std::uint32_t>(rate));
    if (!out->write(std::string_view(reinterpret_cast<const char*>(header.data()), header.size())).ok())
        return soundError();
    std::vector<std::uint8_t> block(blockFrames * 4);
    std::vector<std::uint8_t> reversed(blockFrames * 4);
    // 600000 frames are read as 337856 to 600000, then 75712 to 337856, then 0 to 75712. With no
    // frames the loop is skipped and the file is a header alone.
    for (std::uint64_t end = frames; end > 0;) {
        std::uint64_t start = end > blockFrames ? end - blockFrames : 0;
        std::size_t count = static_cast<std::size_t>(end - start);
        if (!raw.readAt(start * 4, block.data(), count * 4)) return soundError();
        // Whole 4-byte frames change places, so left and right stay on their own sides.
        for (std::size_t i = 0; i < count; ++i)
            std::memcpy(reversed.data() + i * 4, block.data() + (count - 1 - i) * 4, 4);
        if (!out->write(std::string_view(reinterpret_cast<const char*>(reversed.data()), count * 4)).ok())
            return soundError();
        end = start;
    }
    auto committed = out->commit();
    if (!committed.ok()) return soundError();
    return {};
}

}  // namespace lumivane::ReverseAudio
