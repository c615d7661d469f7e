#pragma once

#include <filesystem>
#include <string>

namespace lumivane {

// Where an application folder such as "Scenes" or "Transcripts" is, without making it: worked out again
// only when LUMIVANE_HOME changes (tests set it), so the lookups a search makes per keystroke cost no
// look at the environment's folders. Main thread.
std::filesystem::path cacheSubfolderPath(const std::string& name);

}  // namespace lumivane
