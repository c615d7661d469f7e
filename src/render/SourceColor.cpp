#include "render/SourceColor.h"

namespace lumivane::SourceColors {

SourceColor detect(const av::TrackInfo& videoTrack) {
    switch (videoTrack.transfer) {
        case av::ColorTransfer::hlg: return SourceColor::hlg;
        case av::ColorTransfer::pq: return SourceColor::pq;
        case av::ColorTransfer::standard: break;
    }
    return SourceColor::standard;
}

std::optional<av::VideoOutput> readerSettings(SourceColor color) {
    if (color != SourceColor::hlg && color != SourceColor::pq) return std::nullopt;
    av::VideoOutput out;
    out.format = av::VideoOutput::Format::bgra;
    return out;
}

}  // namespace lumivane::SourceColors
