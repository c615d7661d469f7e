/*
 * Describes each menu as a list of plain MenuItem values, built from the editor's state at the
 * moment of the call. The small helpers fill in titles, names, keys and check marks, and the menu
 * functions string them together with dividers. Titles, check marks and enabled states are
 * snapshots, whereas the actions hold a pointer to the editor and ask it again when they run. The
 * editor must therefore outlive the items, but the MenuContext need not.
 */
#include "app/MenuBuilders.h"

#include "app/FocusedEditing.h"
#include "editor/DragPayload.h"
#include "editor/EditorModel.h"
#include "settings/ShortcutStore.h"

namespace lumivane {

namespace {

// The base of the other helpers: kind keeps its default, button, and an entry is enabled unless
// the caller says otherwise.
MenuItem button(QString title, QString name, std::function<void()> action, bool enabled = true) {
    MenuItem item;
    item.title = std::move(title);
    item.name = std::move(name);
    item.action = std::move(action);
    item.enabled = enabled;
    return item;
}

// A command of the shortcut table: its title, name and key come from the action.
MenuItem command(ShortcutAction shortcut, std::function<void()> action, bool enabled = true) {
    // The name is passed with its length, so the raw value need not end in a zero byte.
    MenuItem item = button(title(shortcut), QString::fromLatin1(rawValue(shortcut).data(),
                                                                 static_cast<qsizetype>(rawValue(shortcut).size())),
                           std::move(action), enabled);
    item.shortcut = shortcut;
    return item;
}

// checked is the value at building time, while flip works on the value at the time of choosing. An
// entry without a shortcut has no key unless withKey adds one.
MenuItem toggle(QString title, QString name, bool checked, std::function<void()> flip,
                std::optional<ShortcutAction> shortcut = std::nullopt) {
    MenuItem item = button(std::move(title), std::move(name), std::move(flip));
    item.kind = MenuItem::Kind::toggle;
    item.checked = checked;
    item.shortcut = shortcut;
    return item;
}

// Only useful on an entry that names no ShortcutAction, because a named one takes precedence over
// fixedKey.
MenuItem withKey(MenuItem item, QKeySequence key) {
    item.fixedKey = std::move(key);
    return item;
}

// A menu title shows an ampersand only when it is doubled.
QString plainTitle(QString title) { return title.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// An Edit menu command for the focused view; Delete carries no key of its own (the Delete key reaches it
// through the shortcut dispatcher).
MenuItem editAction(const MenuContext& context, EditAction action, QString title, QString name,
                    std::optional<QKeySequence::StandardKey> key) {
    // A copy of the function, so that the action does not refer to the context after this call has
    // returned.
    const auto focus = context.focus;
    // The focused widget decides only whether the entry is enabled now. The action asks for the
    // focus again when chosen, as it may have moved since, and the widget seen here may be gone by
    // then. Without a focus function both get a null widget.
    QWidget* focused = focus ? focus() : nullptr;
    MenuItem item = button(std::move(title), std::move(name),
                           [focus, action] { performEditAction(action, focus ? focus() : nullptr); },
                           canPerformEditAction(action, focused));
    return key ? withKey(std::move(item), QKeySequence(*key)) : item;
}

}  // namespace

MenuItems fileCommands(const MenuContext& context) {
    // The lambdas capture this pointer by value instead of the context, which may be a temporary.
    EditorModel* m = &context.model;
    MenuItem recent = button(QStringLiteral("Open Recent"), QString(), {});
    recent.kind = MenuItem::Kind::submenu;
    // The submenu is filled at the same time as its parent, so a change in the recent documents
    // shows only after the File menu is built again.
    recent.items = openRecentMenu(context);
    return {
        command(ShortcutAction::new_, [m] { m->newDocument(); }),
        command(ShortcutAction::open, [m] { m->showOpenPanel(); }),
        std::move(recent),
        MenuItem::divider(),
        command(ShortcutAction::save, [m] { m->save(); }),
        command(ShortcutAction::saveAs, [m] { m->saveAs(); }),
        MenuItem::divider(),
        command(ShortcutAction::importMedia, [m] { m->showImportPanel(); }),
        command(ShortcutAction::export_, [m] { m->setShowExport(true); }),
        MenuItem::divider(),
        withKey(button(QStringLiteral("Settings\u2026"), QStringLiteral("openSettings"), context.openSettings),
                QKeySequence(QStringLiteral("Ctrl+,"))),
        MenuItem::divider(),
        withKey(button(QStringLiteral("Quit"), QStringLiteral("quit"), context.quit), QKeySequence(QStringLiteral("Ctrl+Q"))),
    };
}

MenuItems openRecentMenu(const MenuContext& context) {
    EditorModel* m = &context.model;
    MenuItems items;
    // Each action holds its own copy of the path, so it still opens the document it names if the
    // list changes later. For a file called "Cut & Run.x" the stem is "Cut & Run" and the title
    // becomes "Cut && Run", which the menu shows with one ampersand. All these entries share the
    // name "openRecent", so the name alone does not tell them apart.
    for (const auto& url : m->recentProjects())
        items.push_back(button(plainTitle(QString::fromStdString(url.stem().string())), QStringLiteral("openRecent"),
                               [m, url] { m->openRecent(url); }));
    // With no recent documents there is no divider either, and the disabled "Clear Menu" is the
    // only entry.
    if (!items.empty()) items.push_back(MenuItem::divider());
    items.push_back(button(QStringLiteral("Clear Menu"), QStringLiteral("clearRecentProjects"),
                           [m] { m->clearRecentProjects(); }, !m->recentProjects().empty()));
    return items;
}

// Undo and Redo are given no enabled state and so stay enabled. The entries from editAction depend
// on the focused widget instead of the editor.
MenuItems editCommands(const MenuContext& context) {
    EditorModel* m = &context.model;
    return {
        command(ShortcutAction::undo, [m] { m->undo(); }),
        command(ShortcutAction::redo, [m] { m->redo(); }),
        MenuItem::divider(),
        editAction(context, EditAction::cut, QStringLiteral("Cut"), QStringLiteral("cut"), QKeySequence::Cut),
        editAction(context, EditAction::copy, QStringLiteral("Copy"), QStringLiteral("copy"), QKeySequence::Copy),
        editAction(context, EditAction::paste, QStringLiteral("Paste"), QStringLiteral("paste"), QKeySequence::Paste),
        editAction(context, EditAction::delete_, QStringLiteral("Delete"), QStringLiteral("deleteFocused"), std::nullopt),
        editAction(context, EditAction::selectAll, QStringLiteral("Select All"), QStringLiteral("selectAll"),
                   QKeySequence::SelectAll),
    };
}

// Each toggle reads its setting twice: once here for the check mark and once when chosen, to set
// the opposite. A check mark that has gone stale therefore cannot make the command set the wrong
// value. Filmstrips is the one toggle here without a shortcut.
MenuItems viewCommands(const MenuContext& context) {
    EditorModel* m = &context.model;
    return {
        command(ShortcutAction::zoomIn, [m] { m->zoomIn(); }),
        command(ShortcutAction::zoomOut, [m] { m->zoomOut(); }),
        command(ShortcutAction::zoomToFit, [m] { m->zoomToFit(); }),
        MenuItem::divider(),
        toggle(QStringLiteral("Filmstrips"), QStringLiteral("thumbnails"), m->thumbnails(),
               [m] { m->setThumbnails(!m->thumbnails()); }),
        toggle(QStringLiteral("Snapping"), QStringLiteral("snapping"), m->snapping(), [m] { m->setSnapping(!m->snapping()); },
               ShortcutAction::snapping),
        toggle(QStringLiteral("Sticky Edges"), QStringLiteral("sticky"), m->sticky(), [m] { m->setSticky(!m->sticky()); },
               ShortcutAction::sticky),
        toggle(QStringLiteral("Skimming"), QStringLiteral("skimming"), m->skimming(), [m] { m->setSkimming(!m->skimming()); },
               ShortcutAction::skimming),
        toggle(QStringLiteral("Audio Scrubbing"), QStringLiteral("audioScrubbing"), m->audioScrub(),
               [m] { m->setAudioScrub(!m->audioScrub()); }, ShortcutAction::audioScrubbing),
    };
}

MenuItems clipMenu(const MenuContext& context) {
    EditorModel* m = &context.model;
    const bool opening = context.opening;
    // Used only for the enabled state of "Match Sequence to Clip"; the action looks the source up
    // again when it runs.
    const auto source = m->matchSequenceSource();
    const EditorModel::CaptionsCommand captions = m->captionsCommand();
    // Outside an opening menu this is true without asking the editor, so the entries stay enabled.
    // While the menu opens, the editor's answer counts. Freeze Frame below follows the same
    // pattern, and both ripple trims share this one value.
    const bool canRippleTrim = !opening || m->canRippleTrim();
    // The other conditions are evaluated on each build, whether or not the menu is opening.
    // Entries without a condition, such as Split or "Close All Gaps", are always enabled and leave
    // it to the editor to find something to act on. The two deletes share canDelete and differ
    // only in the flag they pass, as do the two ripple trims.
    return {
        command(ShortcutAction::split, [m] { m->splitAtPlayhead(); }),
        command(ShortcutAction::addDissolve, [m] { m->addDissolve(); }, m->canAddDissolve()),
        button(QStringLiteral("Even Out Audio Levels"), QStringLiteral("evenOutAudioLevels"), [m] { m->evenOutAudioLevels(); }),
        command(ShortcutAction::detachAudio, [m] { m->detachAudio(); }, m->canDetachAudio()),
        command(ShortcutAction::duplicate, [m] { m->duplicate(); }, m->hasCopyableSelection()),
        command(ShortcutAction::freezeFrame, [m] { m->freezeFrame(2.0); }, !opening || m->canFreezeFrame()),
        command(ShortcutAction::reverse, [m] { m->reverse(); }, m->canReverse()),
        MenuItem::divider(),
        command(ShortcutAction::copyGrade, [m] { m->copyGrade(); }, m->canCopyGrade()),
        command(ShortcutAction::pasteGrade, [m] { m->pasteGrade(); }, m->canPasteGrade()),
        MenuItem::divider(),
        button(QStringLiteral("Match Sequence to Clip"), QStringLiteral("matchSequence"),
               [m] {
                   // The source may have vanished since the menu was built, in which case nothing
                   // happens.
                   if (const auto found = m->matchSequenceSource()) m->matchSequence(*found);
               },
               source && !m->sequenceMatches(*source)),
        command(ShortcutAction::revealInMedia, [m] { m->revealInMedia(); }, m->revealTarget().has_value()),
        MenuItem::divider(),
        command(ShortcutAction::delete_, [m] { m->deleteSelection(false); }, m->canDelete()),
        command(ShortcutAction::rippleDelete, [m] { m->deleteSelection(true); }, m->canDelete()),
        command(ShortcutAction::rippleTrimStart, [m] { m->rippleTrimToPlayhead(true); }, canRippleTrim),
        command(ShortcutAction::rippleTrimEnd, [m] { m->rippleTrimToPlayhead(false); }, canRippleTrim),
        button(QStringLiteral("Close All Gaps"), QStringLiteral("closeAllGaps"), [m] { m->closeAllGaps(m->gapTracks()); }),
        MenuItem::divider(),
        command(ShortcutAction::addText, [m] { m->addAtPlayhead(DragPayload::text()); }),
        button(QStringLiteral("Add Solid"), QStringLiteral("addSolid"), [m] { m->addAtPlayhead(DragPayload::solid()); }),
        button(QString::fromStdString(captions.title), QStringLiteral("toggleCaptions"), [m] { m->toggleCaptions(); },
               captions.enabled),
        MenuItem::divider(),
        button(QStringLiteral("Add Video Track"), QStringLiteral("addVideoTrack"), [m] { m->addTrack(TrackKind::video); }),
        button(QStringLiteral("Add Audio Track"), QStringLiteral("addAudioTrack"), [m] { m->addTrack(TrackKind::audio); }),
    };
}

MenuItems markMenu(const MenuContext& context) {
    EditorModel* m = &context.model;
    const Project& project = m->project();
    // The markers may be absent altogether or present but empty; both disable "Clear All Markers".
    const bool hasMarkers = project.markers && !project.markers->empty();
    // Clear In and Out needs just one of the two points: with an in point and no out point it is
    // already enabled.
    return {
        command(ShortcutAction::addMarker, [m] { m->addMarker(); }),
        button(QStringLiteral("Clear All Markers"), QStringLiteral("clearAllMarkers"), [m] { m->clearAllMarkers(); },
               hasMarkers),
        MenuItem::divider(),
        command(ShortcutAction::setIn, [m] { m->setInAtPlayhead(); }),
        command(ShortcutAction::setOut, [m] { m->setOutAtPlayhead(); }),
        command(ShortcutAction::clearInOut, [m] { m->clearInOut(); }, project.inPoint || project.outPoint),
    };
}

// The context's functions become the actions directly, with no editor in between, so these entries
// do whatever the shell plugged in.
MenuItems appInfoCommands(const MenuContext& context) {
    return {
        button(QStringLiteral("About Lumivane"), QStringLiteral("showAboutPanel"), context.showAbout),
        button(QStringLiteral("Check for Updates\u2026"), QStringLiteral("checkForUpdates"), context.checkForUpdates),
    };
}

}  // namespace lumivane
