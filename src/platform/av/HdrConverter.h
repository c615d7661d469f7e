#pragma once

#include <memory>
#include <string>

#include "model/Result.h"
#include "platform/av/AvHandles.h"

namespace lumivane::av {

// Turns high-dynamic-range pictures (HLG and PQ) into standard-dynamic-range BT.709 while they are
// decoded, so that everything after the reader sees BT.709 only.
//
// The method is libavfilter's zscale (the zimg library) with a tone map, the usual chain for this:
//   zscale=t=linear:npl=100          light from the source's own transfer, 100 nits as reference white
//   format=gbrpf32le                  in floating point
//   zscale=p=bt709                    BT.2020 primaries to BT.709
//   tonemap=tonemap=hable:desat=0     Hable's filmic curve compresses the highlights
//   zscale=t=bt709:m=bt709:r=tv       BT.709 transfer, matrix and video range
//   format=yuv420p
// The source's transfer, primaries, matrix and range are read from each picture's own tags. The same
// chain run by the ffmpeg program is the reference the tests compare against (referenceFilter).
//
// One thread at a time; the filter graph is kept while pictures keep their shape.
class HdrConverter {
public:
    HdrConverter();
    ~HdrConverter();
    HdrConverter(const HdrConverter&) = delete;
    HdrConverter& operator=(const HdrConverter&) = delete;

    // True for pictures tagged with the HLG (ARIB STD-B67) or PQ (SMPTE ST 2084) transfer.
    static bool isHDR(const AVFrame& frame);
    // The filter chain above, as the ffmpeg program's -vf argument.
    static std::string referenceFilter();

    // The converted picture: 8-bit 4:2:0, BT.709 tagged, video range, same size. Stays valid until the
    // next call.
    Result<const AVFrame*> convert(const AVFrame& frame);

private:
    struct Graph;
    std::unique_ptr<Graph> graph_;
    FramePtr output_;
};

}  // namespace lumivane::av
