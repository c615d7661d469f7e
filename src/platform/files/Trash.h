#pragma once

#include <string>

namespace lumivane {

// Whether path lies in a Trash folder of the freedesktop.org trash layout: the home trash
// ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash) or a volume's trash (<mount>/.Trash/<uid> or
// <mount>/.Trash-<uid>, for this user). Looks at the text only (and the environment); any thread.
bool isInTrash(const std::string& path);

}  // namespace lumivane
