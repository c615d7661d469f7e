#pragma once

#include <optional>

#include "platform/av/MediaFile.h"
#include "platform/av/MediaReader.h"

namespace lumivane {

// The colour encoding of a video source. The editor works in SDR BT.709; other sources are
// converted on the way in.
enum class SourceColor { standard, hlg, pq, appleLog, appleLog2 };

namespace SourceColors {

// The encoding of a video track, from its transfer characteristic tag: HLG and PQ are told
// apart; everything else (and a track without a tag) is standard. Log footage carries no tag
// this layer can read, so it is never detected here.
SourceColor detect(const av::TrackInfo& videoTrack);

// Reader output for sources that must be converted to BT.709 while decoding (HLG and PQ:
// BGRA pictures), or none when frames are read as they are.
std::optional<av::VideoOutput> readerSettings(SourceColor color);

}  // namespace SourceColors

}  // namespace lumivane
