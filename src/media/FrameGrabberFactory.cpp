#include "media/FrameGrabberFactory.h"

#include "media/MediaRuntime.h"

namespace lumivane {

std::shared_ptr<av::FrameGrabber> makeFrameGrabber(const MediaRuntime& runtime, std::optional<double> tolerance,
                                                   int maxWidth, int maxHeight) {
    if (!runtime.videoTrack) return nullptr;
    av::FrameGrabberSettings settings;
    settings.maxWidth = maxWidth;
    settings.maxHeight = maxHeight;
    settings.applyOrientation = true;
    settings.queueLabel = "lumivane.grab";
    // Sources that aren't standard are read with their reader settings (HLG and PQ converted to BT.709
    // as they are decoded) and always at the exact time.
    if (auto colorSettings = SourceColors::readerSettings(runtime.sourceColor))
        settings.convertHDR = colorSettings->convertHDR;
    if (tolerance && runtime.sourceColor == SourceColor::standard)
        settings.toleranceBefore = settings.toleranceAfter = *tolerance;
    return av::makeDecodingFrameGrabber(runtime.path(), *runtime.videoTrack, settings);
}

}  // namespace lumivane
