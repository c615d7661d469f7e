/*
 * Converts decoded frames to interleaved float, building the swresample context lazily and
 * rebuilding it when a frame's rate, format or layout differs from the remembered input. Each call
 * appends to the caller's vector, and a call without a frame drains what the context still holds.
 */
#include "platform/av/AudioResampler.h"

#include "platform/av/AvError.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace lumivane::av {

Result<void> AudioResampler::setUp(const AVFrame& frame) {
    ChannelLayout in;
    // A frame without a usable layout gets the default one for its channel count, or mono when it
    // has no count.
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame.ch_layout.nb_channels > 0)
        in.copyFrom(frame.ch_layout);
    else
        in.setDefault(frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : 1);
    ChannelLayout out;
    out.setDefault(channels_);

    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, out.get(), AV_SAMPLE_FMT_FLT, rate_, in.get(),
                                 static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    SwrContextPtr context(raw);
    if (rc >= 0)
        rc = swr_init(context.get());
    if (rc < 0)
        return avError(rc, "Couldn't set up the sound conversion");
    // The members change only once initialisation has succeeded, so after a failure the next
    // differing frame tries again.
    context_ = std::move(context);
    inRate_ = frame.sample_rate;
    inFormat_ = frame.format;
    // Remembers the layout as tagged, not the default put in its place; otherwise each untagged
    // frame would compare as different and force another setup.
    inLayout_.copyFrom(frame.ch_layout);
    return {};
}

Result<void> AudioResampler::convert(const AVFrame* frame, std::vector<float>& out) {
    if (frame) {
        const bool changed = !context_ || frame->sample_rate != inRate_ || frame->format != inFormat_ ||
                             av_channel_layout_compare(&frame->ch_layout, inLayout_.get()) != 0;
        if (changed) {
            if (auto ready = setUp(*frame); !ready)
                return ready;
        }
    }
    if (!context_)
        return {};  // nothing was ever fed in

    // This is an upper bound, so the vector is trimmed afterwards: with room 1100, made 1024 and
    // two channels, it grows by 2200 floats and keeps 2048.
    const int room = swr_get_out_samples(context_.get(), frame ? frame->nb_samples : 0);
    if (room < 0)
        return avError(room, "Couldn't convert the sound");
    const std::size_t before = out.size();
    out.resize(before + static_cast<std::size_t>(room) * channels_);
    auto* target = reinterpret_cast<uint8_t*>(out.data() + before);
    const int made = swr_convert(context_.get(), &target, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                 frame ? frame->nb_samples : 0);
    if (made < 0) {
        // On failure the caller's earlier samples remain and nothing is added.
        out.resize(before);
        return avError(made, "Couldn't convert the sound");
    }
    out.resize(before + static_cast<std::size_t>(made) * channels_);
    return {};
}

}  // namespace lumivane::av
