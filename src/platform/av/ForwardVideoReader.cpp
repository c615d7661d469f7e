/*
 * Steps through a track with one decoder, one scaler and a single reusable AVFrame. open() builds
 * the parts in order and returns the first error. After that next() fills the frame and records
 * its time, and picture() reads both, so it has to follow a next() that delivered something. It
 * may be called again for the same picture, until another next() replaces the frame.
 */
#include "platform/av/ForwardVideoReader.h"

#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"
#include "platform/av/StreamDecoder.h"
#include "platform/av/VideoScaler.h"

namespace lumivane::av {

struct ForwardVideoReader::Frame {
    FramePtr frame = makeFrame();
};

ForwardVideoReader::ForwardVideoReader(PrivateTag) : frame_(std::make_unique<Frame>()) {}
ForwardVideoReader::~ForwardVideoReader() = default;

void ForwardVideoReader::cancel() { cancelled_.store(true); }

Result<std::unique_ptr<ForwardVideoReader>> ForwardVideoReader::open(const std::string& path, int streamIndex,
                                                                     VideoOutput out) {
    auto reader = std::make_unique<ForwardVideoReader>(PrivateTag{});
    if (!reader->frame_->frame)
        return avError(AVERROR(ENOMEM), "Couldn't start reading");
    reader->out_ = out;
    // The decoder is handed the address of the reader's own flag. That address stays good because
    // the reader already lives on the heap, and cancelled_ is declared before decoder_ and so is
    // destroyed after it.
    auto decoder = StreamDecoder::open(path, streamIndex, TrackType::video, &reader->cancelled_);
    if (!decoder)
        return decoder.error();
    reader->decoder_ = std::move(*decoder);
    reader->scaler_ = std::make_unique<VideoScaler>();
    reader->scaler_->setConvertHDR(out.convertHDR);
    reader->scaler_->setBanded(out.convertInBands);
    return reader;
}

Result<std::optional<double>> ForwardVideoReader::next() {
    if (cancelled_.load())
        return cancelledError();
    // Cleared before decoding, so that after an error or the end of the track picture() refuses
    // instead of converting a stale frame.
    holding_ = false;
    auto got = decoder_->nextFrame(*frame_->frame, time_);
    if (!got)
        return got.error();
    if (!*got)
        return std::optional<double>();
    holding_ = true;
    return std::optional<double>(time_);
}

Result<void> ForwardVideoReader::picture(VideoFrame& into) {
    if (cancelled_.load())
        return cancelledError();
    if (!holding_)
        return makeError(ErrorKind::badInput, "There is no picture to convert.");
    const AVFrame& frame = *frame_->frame;
    const PixelSize size = VideoScaler::outputSize(frame, out_);
    const int bytesPerLine = VideoFrame::alignedBytesPerLine(size.width);
    const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * size.height;
    // A count of 1 means only `into` holds the pixels; with more holders, writing here would
    // change a picture someone else still has. A reused buffer may be longer than this picture, so
    // its extent is height × bytesPerLine and not the vector's size.
    if (!into.pixels || into.pixels.use_count() != 1 || into.pixels->size() < bytes)
        into.pixels = std::make_shared<std::vector<std::uint8_t>>(bytes);
    into.time = time_;
    into.width = size.width;
    into.height = size.height;
    into.bytesPerLine = bytesPerLine;
    into.opaque = !VideoScaler::hasAlpha(frame);
    return scaler_->convert(frame, size.width, size.height, into.pixels->data(), bytesPerLine);
}

}  // namespace lumivane::av
