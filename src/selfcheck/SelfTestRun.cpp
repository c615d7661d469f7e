/*
 * Sets up a run's shared state and hands its new media store to the media analysis before any
 * group can use it.
 */
#include "selfcheck/SelfTestRun.h"

#include "analysis/MediaAnalysis.h"
#include "media/MediaStore.h"

namespace lumivane {

SelfTestRun::SelfTestRun(std::filesystem::path mediaDir, std::filesystem::path outDir, SelfTestServices services,
                         SelfTestLineSink log, SelfTestLimits limits)
    : mediaDir_(std::move(mediaDir)),
      outDir_(std::move(outDir)),
      media_(std::make_unique<MediaStore>()),
      services_(std::move(services)),
      log_(std::move(log)),
      limits_(limits) {
    MediaAnalysis::follow(*media_);
}

// Defined here because deleting media_ needs the complete MediaStore, which the header only
// forward-declares.
SelfTestRun::~SelfTestRun() = default;

}  // namespace lumivane
