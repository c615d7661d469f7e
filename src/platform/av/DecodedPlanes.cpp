/*
 * Wraps a decoded frame's planes for sharing without copying them, and turns them into BGRA only
 * when pixels are asked for. The factory turns down unsuitable frames with null; withPixels later
 * feeds the kept planes to a scaler made for that one call.
 */
#include "platform/av/DecodedPlanes.h"

#include "platform/av/AvError.h"
#include "platform/av/AvHandles.h"
#include "platform/av/PictureBudget.h"
#include "platform/av/VideoScaler.h"

namespace lumivane::av {

std::shared_ptr<const DecodedPlanes> DecodedPlanes::of(const AVFrame& frame) {
    // The loop below references only the buffers in buf, so a frame with further ones in
    // extended_buf is refused.
    if (frame.format != AV_PIX_FMT_YUV420P || frame.width <= 0 || frame.height <= 0 || frame.extended_buf ||
        !VideoScaler::isLimitedBt709(frame))
        return nullptr;
    const PixelSize natural = VideoScaler::naturalSize(frame);
    if (natural.width != frame.width || natural.height != frame.height) return nullptr;
    FramePtr planes = makeFrame();
    if (!planes) return nullptr;
    planes->format = frame.format;
    planes->width = frame.width;
    planes->height = frame.height;
    // The colour tags, which say how the planes become BGRA.
    planes->colorspace = frame.colorspace;
    planes->color_range = frame.color_range;
    planes->color_primaries = frame.color_primaries;
    planes->color_trc = frame.color_trc;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) {
        planes->data[i] = frame.data[i];
        planes->linesize[i] = frame.linesize[i];
        if (!frame.buf[i]) continue;
        // The copied data pointers stay valid only through these references. If one can't be made,
        // returning frees the new frame along with the references already taken.
        planes->buf[i] = av_buffer_ref(frame.buf[i]);
        if (!planes->buf[i]) return nullptr;
    }
    // Planes the frame doesn't own can't be kept past the decoder's next picture.
    if (!planes->buf[0]) return nullptr;
    auto made = std::shared_ptr<DecodedPlanes>(new DecodedPlanes());
    // Ownership passes from the FramePtr to the object, whose destructor frees the frame.
    made->frame_ = planes.release();
    return made;
}

DecodedPlanes::~DecodedPlanes() { av_frame_free(&frame_); }

int DecodedPlanes::width() const { return frame_->width; }
int DecodedPlanes::height() const { return frame_->height; }
std::size_t DecodedPlanes::bytes() const { return yuv420Bytes(frame_->width, frame_->height); }

Result<VideoFrame> withPixels(const VideoFrame& frame) {
    if (frame.pixels) return frame;
    if (!frame.planes) return makeError(ErrorKind::badInput, "A picture of the video has no pixels.");
    // The copy gets a new pixel buffer, so the caller's frame stays as it was.
    VideoFrame converted = frame;
    converted.bytesPerLine = VideoFrame::alignedBytesPerLine(frame.width);
    converted.pixels = std::make_shared<std::vector<std::uint8_t>>(
        static_cast<std::size_t>(converted.bytesPerLine) * static_cast<std::size_t>(frame.height));
    VideoScaler scaler;
    if (auto done = scaler.convert(frame.planes->frame(), frame.width, frame.height, converted.pixels->data(),
                                   converted.bytesPerLine);
        !done)
        return done.error();
    // The planes are YUV420P, which has no alpha.
    converted.opaque = true;
    return converted;
}

}  // namespace lumivane::av
