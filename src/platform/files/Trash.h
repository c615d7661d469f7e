#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumivane {

// The Trash. A person's own runs use the user's Trash (the desktop's, through Qt). While LUMIVANE_HOME
// is set (tests and self-checks) the Trash is $LUMIVANE_HOME/Trash instead, in the freedesktop.org
// layout ("files/<name>" with "info/<name>.trashinfo"), so that no check adds to or takes from a
// person's Trash. The environment is read on every call; any thread.

// Moves the file or folder at path into the Trash: its place there, or none when it was not moved (then
// it is where it was). In the private Trash an item keeps its name unless that is taken ("clip 2.mov");
// across file systems it is copied, and the original removed once the copy is whole.
std::optional<std::filesystem::path> moveToTrash(const std::filesystem::path& path);

// Removes for good an item that moveToTrash put at place, with its "info/<name>.trashinfo". Does
// nothing to a path that is not in a Trash; failures are ignored.
void removeFromTrash(const std::filesystem::path& place);

// Whether path lies in a Trash folder of the freedesktop.org trash layout: the private Trash while
// LUMIVANE_HOME is set, the home trash ($XDG_DATA_HOME/Trash, by default ~/.local/share/Trash) or a
// volume's trash (<mount>/.Trash/<uid> or <mount>/.Trash-<uid>, for this user). Looks at the text only
// (and the environment).
bool isInTrash(const std::string& path);

}  // namespace lumivane
