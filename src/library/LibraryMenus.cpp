/*
 * Fills the library's right-click menus and moves between its folders. Each fill function adds
 * actions to a menu owned by the caller; the actions run later, so they hold copies of ids, paths
 * and sets, but refer to the editor, which must outlive them. The folder menu's Open action calls
 * openFolder, and both openFolder and goBack drop the picks before they change the folder.
 */
#include "library/LibraryMenus.h"

#include <QActionGroup>
#include <QMenu>

#include <filesystem>

#include "editor/EditorModel.h"
#include "library/LibraryText.h"
#include "platform/files/FileReveal.h"

namespace lumivane::LibraryMenus {

namespace {


// Picks live in three separate sets in the editor, so all three are emptied; one left out would
// carry its picks over into the next folder.
void clearPicks(EditorModel& editor) {
    editor.setMediaSelection({});
    editor.setFolderSelection({});
    editor.setIncomingSelection({});
}

}  // namespace

// The error_code overload reports a failed lookup, such as an unreadable parent, as false instead
// of throwing, so such a folder counts as missing. So does a path that names a plain file.
bool folderMissing(const std::string& folder) {
    std::error_code error;
    return !std::filesystem::is_directory(folder, error);
}

// An empty `clearSearch` is allowed and skipped.
void openFolder(EditorModel& editor, const std::string& folder, const std::function<void()>& clearSearch) {
    if (clearSearch) clearSearch();
    clearPicks(editor);
    editor.setMediaFolder(folder);
}

// The trail ends with the open folder, so its last but one entry is the folder above. A trail of
// [A, A/B] goes back to A; a trail of one entry, or an empty one, gives no folder, which is the
// top level.
void goBack(EditorModel& editor, const MediaTree& tree, const std::string& openFolder) {
    const std::vector<std::string> trail = tree.folderTrail(openFolder);
    clearPicks(editor);
    editor.setMediaFolder(trail.size() >= 2 ? std::optional(trail[trail.size() - 2]) : std::nullopt);
}

// Must choose by the same test as goBack, or the button would name another place than it leads to.
std::string backTooltip(const MediaTree& tree, const std::string& openFolder) {
    const std::vector<std::string> trail = tree.folderTrail(openFolder);
    return trail.size() >= 2 ? "Back to " + LibraryText::folderName(trail[trail.size() - 2]) : "Back to Media";
}

void fillAssetMenu(QMenu& menu, EditorModel& editor, const AssetContext& context) {
    const MediaAsset asset = context.asset;
    // True only when the clicked asset is itself part of a selection of several. An asset clicked
    // outside the selection is handled alone, whatever else is picked.
    const bool many = context.picked && context.pickedCount > 1;
    if (context.offline) {
        menu.addAction(QStringLiteral("Locate\u2026"), [&editor, id = asset.id] { editor.locateFile(id, false); });
        menu.addSeparator();
    }
    menu.addAction(QStringLiteral("Add to Timeline"),
                   [&editor, id = asset.id] { editor.addAtPlayhead(DragPayload::asset(id)); });
    if (asset.kind == MediaKind::video)
        menu.addAction(QStringLiteral("Match Sequence to Clip"), [&editor, asset] { editor.matchSequence(asset); })
            ->setEnabled(!context.matchesSequence);
    menu.addAction(QStringLiteral("Show in File Manager"), [path = asset.path] { FileReveal::reveal(path); });
    if (!context.offline) {
        // The set is copied now, so the action reloads what was picked when the menu was filled.
        // It holds assets only, while pickedCount also counts folders and incoming files: with one
        // asset and two folders picked, the title is "Reload from Disk" although the delete entry
        // says "Delete 3 Items".
        const UuidSet reload = many ? editor.mediaSelection() : UuidSet{asset.id};
        const QString title = reload.size() < 2 ? QStringLiteral("Reload from Disk")
                                                : QStringLiteral("Reload %1 Items from Disk").arg(reload.size());
        menu.addAction(title, [&editor, reload] { editor.tasks().start(editor.reloadFromDisk(reload)); });
    }
    menu.addSeparator();
    // Deleting several reads the editor's selection when the action runs; deleting one passes the
    // id, since that asset need not be picked.
    if (many)
        menu.addAction(QStringLiteral("Delete %1 Items").arg(context.pickedCount),
                       [&editor] { editor.deleteSelection(false); });
    else
        menu.addAction(QStringLiteral("Delete"), [&editor, id = asset.id] { editor.deletePickedMedia({id}, {}); });
}

void fillFolderMenu(QMenu& menu, EditorModel& editor, const MediaTree& tree, const FolderContext& context,
                    std::function<void()> clearSearch) {
    const std::string folder = context.folder;
    // Asked once, so that the Locate, Reload and Show entries agree even if the folder comes or
    // goes while the menu is filled.
    const bool missing = folderMissing(folder);
    // Locating works by a root's id, so a missing folder below a root gets no such entry.
    if (missing)
        for (const MediaFolder& root : tree.roots())
            if (root.path == folder) {
                menu.addAction(QStringLiteral("Locate\u2026"), [&editor, id = root.id] { editor.locateFolder(id); });
                menu.addSeparator();
                break;
            }
    menu.addAction(QStringLiteral("Open"),
                   [&editor, folder, clearSearch = std::move(clearSearch)] { openFolder(editor, folder, clearSearch); });
    if (!missing) {
        menu.addAction(QStringLiteral("Reload Folder from Disk"),
                       [&editor, folder] { editor.tasks().start(editor.reloadFolderFromDisk(folder)); });
        menu.addAction(QStringLiteral("Show in File Manager"), [folder] { FileReveal::reveal(folder); });
    }
    menu.addSeparator();
    if (context.picked && context.pickedCount > 1)
        menu.addAction(QStringLiteral("Delete %1 Items").arg(context.pickedCount),
                       [&editor] { editor.deleteSelection(false); });
    else
        menu.addAction(QStringLiteral("Delete Folder"), [&editor, folder] { editor.deletePickedMedia({}, {folder}); });
}

void fillIncomingMenu(QMenu& menu, EditorModel& editor, const Uuid& id) {
    // A clicked import within the selection stands for the whole selection, any other for itself:
    // with a and b picked, a click on c cancels c alone.
    const UuidSet ids = editor.incomingSelection().count(id) ? editor.incomingSelection() : UuidSet{id};
    const QString title = ids.size() > 1 ? QStringLiteral("Cancel %1 Imports").arg(ids.size())
                                         : QStringLiteral("Cancel Import");
    menu.addAction(title, [&editor, ids] { editor.cancelIncoming(ids); });
}

void fillBackgroundMenu(QMenu& menu, EditorModel& editor, MediaLayout layout,
                        std::function<void(MediaLayout)> setLayout) {
    menu.addAction(QStringLiteral("Add Text"), [&editor] { editor.addAtPlayhead(DragPayload::text()); });
    menu.addAction(QStringLiteral("Add Solid"), [&editor] { editor.addAtPlayhead(DragPayload::solid()); });
    QAction* import = menu.addAction(QStringLiteral("Import Media\u2026"), [&editor] { editor.showImportPanel(); });
    import->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    import->setShortcutVisibleInContextMenu(true);
    // The choice is headed by its title as a plain line under a divider (a menu section would draw the
    // title in place of the divider).
    menu.addSeparator();
    menu.addAction(QStringLiteral("View as"))->setEnabled(false);
    // The group is exclusive by default, so checking one layout unchecks the other. The menu is
    // its parent and deletes it.
    auto* group = new QActionGroup(&menu);
    for (const auto& [choice, title] : {std::pair{MediaLayout::thumbnails, "Thumbnails"}, std::pair{MediaLayout::list, "List"}}) {
        QAction* action = menu.addAction(QString::fromLatin1(title), [setLayout, choice = choice] { setLayout(choice); });
        action->setCheckable(true);
        // This emits toggled, not the triggered signal the action's function is connected to, so
        // filling the menu doesn't call `setLayout`.
        action->setChecked(choice == layout);
        group->addAction(action);
    }
}

}  // namespace lumivane::LibraryMenus
