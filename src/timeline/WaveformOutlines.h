#pragma once

#include <QPointF>

#include <cstddef>
#include <memory>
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
// Thread contract: main thread only.
class WaveformOutlines {
public:
    static constexpr std::size_t limit = 8192;

    // WaveformProfile::points(input) for the clip, where input.levels lies in `waveform`.
    const std::vector<QPointF>& points(const Uuid& clip, const std::shared_ptr<const Waveform>& waveform,
                                       const WaveformProfile::Input& input);

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::shared_ptr<const Waveform> waveform;
        WaveformProfile::Input input;
        std::vector<QPointF> points;
    };

    std::unordered_map<Uuid, Entry> entries_;
};

}  // namespace lumivane
