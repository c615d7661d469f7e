#include "timeline/WaveformOutlines.h"

namespace lumivane {

namespace {

bool sameInput(const WaveformProfile::Input& a, const WaveformProfile::Input& b) {
    return a.levels.data() == b.levels.data() && a.levels.size() == b.levels.size() && a.halved == b.halved &&
           a.rate == b.rate && a.origin == b.origin && a.spp == b.spp && a.rampSamples == b.rampSamples &&
           a.visibleLeft == b.visibleLeft && a.visibleRight == b.visibleRight &&
           a.amplitude == b.amplitude && a.height == b.height;
}

}  // namespace

void WaveformOutlines::points(const Uuid& clip, const std::shared_ptr<const Waveform>& waveform,
                              const WaveformProfile::Input& input, std::vector<QPointF>& points) {
    {
        const std::lock_guard lock(mutex_);
        if (auto found = entries_.find(clip); found != entries_.end()) {
            const Entry& entry = found->second;
            if (entry.waveform == waveform && sameInput(entry.input, input)) {
                points.assign(entry.points.begin(), entry.points.end());
                return;
            }
        }
    }
    points = WaveformProfile::points(input);
    const std::lock_guard lock(mutex_);
    if (!entries_.count(clip) && entries_.size() > limit) entries_.clear();
    Entry& entry = entries_[clip];
    entry.waveform = waveform;
    entry.input = input;
    entry.points = points;
}

}  // namespace lumivane
