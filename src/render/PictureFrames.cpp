#include "render/PictureFrames.h"

#include "render/BuiltTimeline.h"

namespace lumivane {

std::unique_ptr<av::CompositionFrameSource> pictureFrames(const Project& project, MediaStore& media, double width,
                                                          double height) {
    BuiltTimeline::Parameters parameters;
    parameters.video = true;
    parameters.audio = false;
    parameters.renderWidth = width;
    parameters.renderHeight = height;
    const auto built = BuiltTimeline::build(project, media, parameters);
    if (!built || !built->composition) return nullptr;
    return built->makeFrameSource();
}

}  // namespace lumivane
