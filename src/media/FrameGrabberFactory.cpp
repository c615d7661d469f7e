#include "media/FrameGrabberFactory.h"

#include "media/MediaRuntime.h"

namespace lumivane {

namespace {

// Hands on the pictures of another grabber passed through the log cube of their encoding, on that
// grabber's worker, as playback converts the same frames.
class LogFrameGrabber final : public av::FrameGrabber {
public:
    LogFrameGrabber(std::shared_ptr<av::FrameGrabber> decoding, SourceColor color)
        : decoding_(std::move(decoding)), color_(color) {}

    void requestImage(double time, Completion completion) override {
        decoding_->requestImage(time, [color = color_, completion = std::move(completion)](
                                          std::optional<QImage> image, double actualTime, std::optional<Error> error) {
            if (image) image = SourceColors::applyLog(*image, color);
            completion(std::move(image), actualTime, std::move(error));
        });
    }
    void cancelAll() override { decoding_->cancelAll(); }

private:
    const std::shared_ptr<av::FrameGrabber> decoding_;
    const SourceColor color_;
};

}  // namespace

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
    auto grabber = av::makeDecodingFrameGrabber(runtime.path(), *runtime.videoTrack, settings);
    if (grabber && SourceColors::logCube(runtime.sourceColor))
        return std::make_shared<LogFrameGrabber>(std::move(grabber), runtime.sourceColor);
    return grabber;
}

}  // namespace lumivane
