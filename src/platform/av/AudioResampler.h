#pragma once

#include <vector>

#include "model/Result.h"
#include "platform/av/AvHandles.h"

namespace lumivane::av {

// Turns decoded sound into interleaved 32-bit float at one rate and channel count, with swresample.
// Set up from the first frame it sees and again whenever the input's format changes. Output sample n
// lines up with the input time of the first frame plus n / rate. One thread at a time.
class AudioResampler {
public:
    AudioResampler(int sampleRate, int channels) : rate_(sampleRate), channels_(channels) {}

    // Appends the frame's sound to `out`; with no frame, appends what is still held inside (the end).
    Result<void> convert(const AVFrame* frame, std::vector<float>& out);

private:
    Result<void> setUp(const AVFrame& frame);

    int rate_;
    int channels_;
    SwrContextPtr context_;
    int inRate_ = 0;
    int inFormat_ = -1;
    ChannelLayout inLayout_;  // as the input frames were tagged
};

}  // namespace lumivane::av
