#pragma once

#include <optional>
#include <string>

#include "model/Project.h"

namespace lumivane {

// What a clip's one-line label on the timeline says.
struct ClipLabel {
    // The name part: for a video or audio ghost of a file drag without an asset, the drag's label (or
    // nothing); "Solid"; a title's text on one line ("Text" when empty); the media's name, or "Missing"
    // when the clip names no asset or one the project lacks.
    static std::string name(const Project& project, const Clip& clip, bool ghost,
                            const std::optional<std::string>& fileGhostLabel);

    // The suffixes, each after three blanks, in order: "Freeze", or the speed in whole percent when it
    // differs from 1 by more than 0.001; "Reversed"; an audio clip's gain (formatGain) beyond ±0.05 dB.
    static std::string suffixes(const Clip& clip);

    // The name shown after a grade's wheel: a built-in look's own name, a LUT file's name without its
    // extension, or "Graded" without a look.
    static std::string lookName(const ColorGrade& grade);
};

}  // namespace lumivane
