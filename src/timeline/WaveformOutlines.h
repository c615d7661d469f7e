#pragma once

#include <QPointF>

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "media/Waveform.h"
#include "model/Uuid.h"
#include "timeline/WaveformProfile.h"

namespace lumivane {

// The waveform outlines the timeline last drew, one per clip, so that a pass over clips whose sound, place
// and zoom have not changed (every pass but the few after an edit or a scroll) reads them instead of
// scanning the levels again. An outline is reused only when everything it is made from is the same: the
// waveform itself (held, so its identity cannot be reused) and every field of the profile's input.
// Emptied whole when an insertion finds more than `limit`.
//
// Thread contract: any thread (the canvas's clip painters share one); calls are serialised, an outline
// missing is made outside the lock.
class WaveformOutlines {
public:
    static constexpr std::size_t limit = 8192;

    // WaveformProfile::points(input) for the clip, where input.levels lies in `waveform`, copied into
    // `points`.
    void points(const Uuid& clip, const std::shared_ptr<const Waveform>& waveform, const WaveformProfile::Input& input,
                std::vector<QPointF>& points);
    std::vector<QPointF> points(const Uuid& clip, const std::shared_ptr<const Waveform>& waveform,
                                const WaveformProfile::Input& input) {
        std::vector<QPointF> made;
        points(clip, waveform, input, made);
        return made;
    }

    std::size_t size() const {
        const std::lock_guard lock(mutex_);
        return entries_.size();
    }

private:
    struct Entry {
        std::shared_ptr<const Waveform> waveform;
        WaveformProfile::Input input;
        std::vector<QPointF> points;
    };

    mutable std::mutex mutex_;
    std::unordered_map<Uuid, Entry> entries_;
};

}  // namespace lumivane
