#include "selfcheck/SelfTestClip.h"

namespace lumivane {

Clip selfTestClip(ClipKind kind, const Uuid& trackID, std::optional<Uuid> assetID, double start, double duration,
                  double sourceStart, double speed) {
    Clip clip;
    clip.id = Uuid::random();
    clip.trackID = trackID;
    clip.kind = kind;
    clip.assetID = assetID;
    clip.start = start;
    clip.duration = duration;
    clip.sourceStart = sourceStart;
    clip.speed = speed;
    clip.color = RGBA{0.16, 0.16, 0.2, 1};
    return clip;
}

}  // namespace lumivane
