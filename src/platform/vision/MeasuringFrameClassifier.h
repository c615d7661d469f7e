#pragma once

#include "platform/vision/FrameClassifier.h"

namespace lumivane {

// The classifier used when no image model is at hand: it names only what it can measure in the picture,
// "dark", "bright", "sky", "people" and "text" (each rule is described where it is computed), and says
// nothing about anything else.
class MeasuringFrameClassifier : public FrameClassifier {
public:
    std::vector<Label> classify(const QImage& image) override;
};

}  // namespace lumivane
