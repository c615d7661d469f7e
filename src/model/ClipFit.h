#pragma once

#include <algorithm>

#include "model/Clip.h"

namespace lumivane {

// Keeping what lies inside a clip inside its length, after the length changed. Internal to the model.

struct Fades {
    double in = 0;
    double out = 0;
};

// Fades within a clip of that duration: negative fades count as 0, the fade-in keeps its length and the
// fade-out gives way when the two together exceed the clip.
inline Fades fadesWithin(double duration, double fadeIn, double fadeOut) {
    double in = std::min(duration, std::max(fadeIn, 0.0));
    return {in, std::min(duration - in, std::max(fadeOut, 0.0))};
}

inline void fitFades(Clip& clip) {
    Fades f = fadesWithin(clip.duration, clip.fadeIn, clip.fadeOut);
    clip.fadeIn = f.in;
    clip.fadeOut = f.out;
}

// Fades and the zoom move's points fitted to the clip's duration.
inline void fitToDuration(Clip& clip) {
    fitFades(clip);
    if (clip.transform && clip.transform->zoom) clip.transform->zoom->clamp(clip.duration);
}

}  // namespace lumivane
