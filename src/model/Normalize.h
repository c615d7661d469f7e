#pragma once

#include "model/Project.h"

namespace lumivane {

// The clean-up run on every commit before the new project is compared with the old one: drops clips
// without a track and clips of no length (1e-6 s or less), raises clips that start before their file's
// content to it (keepClipsInContent), moves starts before 0 to 0, keeps fades and zoom moves inside
// their clips, and drops the captions when no clip is captioned any more. Clips are
// written only where a value changes, so unchanged clips stay shared with the project copied from.
void normalize(Project& project);

}  // namespace lumivane
