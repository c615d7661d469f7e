#include "settings/MediaLayout.h"

#include "platform/prefs/Preferences.h"

namespace lumivane::MediaLayoutPreference {

const char* rawValue(MediaLayout layout) { return layout == MediaLayout::list ? "list" : "thumbnails"; }

MediaLayout fromRaw(const std::string& raw) { return raw == "list" ? MediaLayout::list : MediaLayout::thumbnails; }

MediaLayout read(const Preferences& preferences) { return fromRaw(preferences.stringValue(key).value_or("")); }

void write(Preferences& preferences, MediaLayout layout) { preferences.set(key, rawValue(layout)); }

}  // namespace lumivane::MediaLayoutPreference
