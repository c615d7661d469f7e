/*
 * Turns a picture upright into a cached input buffer, scales that into a cached output buffer and
 * returns a frame sharing the output. One lock guards both maps, and upscale() keeps it while
 * drawing and scaling, because the next call with the same slot and size may reuse the same input
 * buffer.
 */
#include "render/Upscaler.h"

#include <cmath>
#include <cstring>

#include "render/PictureOrientation.h"

namespace lumivane {

namespace {

std::string sizeText(long w, long h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

Upscaler& Upscaler::shared() {
    static Upscaler instance;
    return instance;
}

// Call with lock_ held. The size is used only when a buffer is made, so a key has to stand for one
// byte count; the callers put the picture's dimensions in it.
Upscaler::Buffer Upscaler::texture(const std::string& key, std::size_t bytes) {
    auto found = textures_.find(key);
    // A texture a caller still holds is left to it.
    if (found != textures_.end() && found->second.use_count() == 1) return found->second;
    // Clearing drops only the map's references: an input buffer that upscale() is still using
    // survives when the request for its output empties the map.
    if (found == textures_.end() && textures_.size() > maxTextures) textures_.clear();
    Buffer made = std::make_shared<std::vector<std::uint8_t>>(bytes);
    textures_[key] = made;
    return made;
}

std::optional<av::VideoFrame> Upscaler::upscale(const av::VideoFrame& picture, ImageOrientation orientation,
                                                int slot, double targetWidth, double targetHeight) {
    // A frame with only decoded planes is turned down; prepare() in the compositor gives it pixels
    // first.
    if (!picture.pixels) return std::nullopt;
    const auto [uprightWidth, uprightHeight] = orientedSize(picture.width, picture.height, orientation);
    const long inW = std::lround(static_cast<double>(uprightWidth)), inH = std::lround(static_cast<double>(uprightHeight));
    const double outWd = std::round(targetWidth), outHd = std::round(targetHeight);
    // Written as a negated whole so that a NaN target fails it too. The upper limit is tested on
    // the doubles, before the casts to int.
    if (!(inW > 1 && inH > 1 && inW < outWd && inH < outHd && outWd <= 16384 && outHd <= 16384)) return std::nullopt;
    const int outW = static_cast<int>(outWd), outH = static_cast<int>(outHd);

    std::lock_guard guard(lock_);
    const std::string scalerKey = sizeText(inW, inH) + ">" + sizeText(outW, outH);
    auto found = scalers_.find(scalerKey);
    if (found == scalers_.end()) {
        auto scaler = std::make_unique<av::PictureScaler>(static_cast<int>(inW), static_cast<int>(inH), outW, outH);
        if (!scaler->valid()) return std::nullopt;
        // Emptied before the insert, so the entry that found then points to stays in place for the
        // scale call below.
        if (scalers_.size() > maxScalers) scalers_.clear();
        found = scalers_.emplace(scalerKey, std::move(scaler)).first;
    }

    const int inBpl = av::VideoFrame::alignedBytesPerLine(static_cast<int>(inW));
    Buffer input = texture(std::to_string(slot) + "-in-" + sizeText(inW, inH), static_cast<std::size_t>(inBpl) * inH);
    drawUpright(picture, orientation, input->data(), inBpl);

    const int outBpl = av::VideoFrame::alignedBytesPerLine(outW);
    Buffer output = texture(std::to_string(slot) + "-out-" + sizeText(outW, outH), static_cast<std::size_t>(outBpl) * outH);
    if (!found->second->scale(input->data(), inBpl, output->data(), outBpl)) return std::nullopt;

    av::VideoFrame result;
    result.time = picture.time;
    result.width = outW;
    result.height = outH;
    result.bytesPerLine = outBpl;
    // Sharing the buffer raises its use count, which makes texture() allocate a new one for this
    // key while the frame is held.
    result.pixels = output;
    return result;
}

void Upscaler::clearCaches() {
    std::lock_guard guard(lock_);
    textures_.clear();
    scalers_.clear();
}

std::vector<std::string> Upscaler::scalerKeys() {
    std::lock_guard guard(lock_);
    std::vector<std::string> keys;
    for (const auto& [key, _] : scalers_) keys.push_back(key);
    return keys;
}

std::vector<std::string> Upscaler::textureKeys() {
    std::lock_guard guard(lock_);
    std::vector<std::string> keys;
    for (const auto& [key, _] : textures_) keys.push_back(key);
    return keys;
}

}  // namespace lumivane
