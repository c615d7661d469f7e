#pragma once

#include <functional>
#include <string>

#include "editor/MediaTree.h"
#include "model/MediaAsset.h"
#include "settings/MediaLayout.h"

class QMenu;

namespace lumivane {

class EditorModel;

// The library's right-click menus, built afresh each time one opens from the selection at that moment
// (opening a menu changes no selection). Main thread.
namespace LibraryMenus {

// What a menu is opened on; pickedCount counts picked assets, folders and incoming files together.
struct AssetContext {
    MediaAsset asset;
    bool offline = false;
    bool picked = false;
    int pickedCount = 0;
    bool matchesSequence = false;
};
struct FolderContext {
    std::string folder;
    bool picked = false;
    int pickedCount = 0;
};

void fillAssetMenu(QMenu& menu, EditorModel& editor, const AssetContext& context);
// `clearSearch` empties the panel's search text (opening a folder lists it whole).
void fillFolderMenu(QMenu& menu, EditorModel& editor, const MediaTree& tree, const FolderContext& context,
                    std::function<void()> clearSearch);
void fillIncomingMenu(QMenu& menu, EditorModel& editor, const Uuid& id);
void fillBackgroundMenu(QMenu& menu, EditorModel& editor, MediaLayout layout,
                        std::function<void(MediaLayout)> setLayout);

// Opens the folder in the library: the search is cleared, nothing stays picked.
void openFolder(EditorModel& editor, const std::string& folder, const std::function<void()>& clearSearch);
// One level up from the open folder (the top level from a root); the search is kept.
void goBack(EditorModel& editor, const MediaTree& tree, const std::string& openFolder);
// The back button's tooltip: "Back to Media" or "Back to " and the folder above.
std::string backTooltip(const MediaTree& tree, const std::string& openFolder);
// A folder is missing unless it is a directory on disk.
bool folderMissing(const std::string& folder);

}  // namespace LibraryMenus

}  // namespace lumivane
