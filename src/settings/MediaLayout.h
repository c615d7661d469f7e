#pragma once

#include <string>

namespace lumivane {

class Preferences;

// How the library lists its items: a grid of tiles or a list of rows.
enum class MediaLayout { thumbnails, list };

// The layout is kept under the preference "mediaLayout" by its raw value, "thumbnails" or "list"; a
// missing or unknown value reads as thumbnails. The library panel and the settings window read and
// write it only here, and follow its changes through the store's observers, so a choice made in one
// shows in the other at once. Main thread only, like the store.
namespace MediaLayoutPreference {

inline constexpr const char* key = "mediaLayout";

const char* rawValue(MediaLayout layout);
// "list" is the list; any other text the grid.
MediaLayout fromRaw(const std::string& raw);
MediaLayout read(const Preferences& preferences);
void write(Preferences& preferences, MediaLayout layout);

}  // namespace MediaLayoutPreference

}  // namespace lumivane
