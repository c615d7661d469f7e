#pragma once

#include <QImage>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumivane {

// Names what a picture shows, each with a confidence 0…1, most confident first. Identifiers use "_" for
// blanks ("water_body"), as image classifiers name their classes.
//
// Threads: classify() may be called from any thread, one call at a time per object.
class FrameClassifier {
public:
    using Label = std::pair<std::string, double>;

    virtual ~FrameClassifier() = default;
    virtual std::vector<Label> classify(const QImage& image) = 0;
};

}  // namespace lumivane
