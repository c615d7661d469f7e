#pragma once

namespace lumivane::PreferenceKeys {

// The preference keys the editor reads and writes.
inline constexpr const char* skimming = "skimming";
inline constexpr const char* thumbnails = "thumbnails";
inline constexpr const char* audioScrub = "audioScrub";
inline constexpr const char* stickyEdges = "stickyEdges";
inline constexpr const char* loopPlayback = "loopPlayback";
inline constexpr const char* playFromSkimmer = "playFromSkimmer";
inline constexpr const char* autosave = "autosave";
inline constexpr const char* lastSession = "lastSession";
inline constexpr const char* recoveryFor = "recoveryFor";
// The Open Recent list: absolute paths, most recent first.
inline constexpr const char* recentDocuments = "recentDocuments";

}  // namespace lumivane::PreferenceKeys
