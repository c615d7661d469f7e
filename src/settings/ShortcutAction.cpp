#include "settings/ShortcutAction.h"

#include <string>

namespace lumivane {

namespace {

using A = ShortcutAction;
using G = ShortcutGroup;

// Shorthands for the default table.
KeyCombo key(std::string k) { return {std::move(k)}; }
KeyCombo command(std::string k) { return {std::move(k), true}; }
KeyCombo shift(std::string k) { return {std::move(k), false, true}; }
KeyCombo option(std::string k) { return {std::move(k), false, false, true}; }
KeyCombo commandShift(std::string k) { return {std::move(k), true, true}; }
KeyCombo commandOption(std::string k) { return {std::move(k), true, false, true}; }

struct ActionInfo {
    ShortcutAction action;
    std::string_view raw;
    const char* title;
    ShortcutGroup group;
    std::vector<KeyCombo> defaults;
};

// One row per action, in case order. No two actions share a default combo.
const std::vector<ActionInfo>& table() {
    static const std::vector<ActionInfo> rows{
        {A::new_, "new", "New", G::file, {command("n")}},
        {A::open, "open", "Open\u2026", G::file, {command("o")}},
        {A::save, "save", "Save", G::file, {command("s")}},
        {A::saveAs, "saveAs", "Save As\u2026", G::file, {commandShift("s")}},
        {A::importMedia, "importMedia", "Import Media\u2026", G::file, {command("i")}},
        {A::export_, "export", "Export\u2026", G::file, {command("e")}},
        {A::undo, "undo", "Undo", G::edit, {command("z")}},
        {A::redo, "redo", "Redo", G::edit, {commandShift("z")}},
        {A::playPause, "playPause", "Play / Pause", G::playback, {key("space")}},
        {A::stepBack, "stepBack", "Back One Frame", G::playback, {key("left")}},
        {A::stepForward, "stepForward", "Forward One Frame", G::playback, {key("right")}},
        {A::previousEdit, "previousEdit", "Previous Edit", G::playback, {key("up"), shift("left")}},
        {A::nextEdit, "nextEdit", "Next Edit", G::playback, {key("down"), shift("right")}},
        {A::goToStart, "goToStart", "Go to Start", G::playback, {key("home")}},
        {A::goToEnd, "goToEnd", "Go to End", G::playback, {key("end")}},
        {A::loop, "loop", "Loop Playback", G::playback, {key("l")}},
        {A::fullScreenViewer, "fullScreenViewer", "Full Screen Viewer", G::playback, {key("f")}},
        {A::selectTool, "selectTool", "Select Tool", G::tools, {key("v"), key("a")}},
        {A::cutTool, "cutTool", "Cut Tool", G::tools, {key("c")}},
        {A::split, "split", "Split at Playhead", G::clip, {command("k")}},
        {A::addDissolve, "addDissolve", "Add Dissolve", G::clip, {command("d")}},
        {A::detachAudio, "detachAudio", "Detach Audio", G::clip, {commandShift("l")}},
        {A::duplicate, "duplicate", "Duplicate", G::clip, {commandShift("d")}},
        {A::freezeFrame, "freezeFrame", "Freeze Frame", G::clip, {option("f")}},
        {A::reverse, "reverse", "Reverse", G::clip, {option("r")}},
        {A::copyGrade, "copyGrade", "Copy Grade", G::clip, {commandOption("c")}},
        {A::pasteGrade, "pasteGrade", "Paste Grade", G::clip, {commandOption("v")}},
        {A::delete_, "delete", "Delete", G::clip, {key("delete"), key("forwardDelete")}},
        {A::rippleDelete, "rippleDelete", "Ripple Delete", G::clip, {shift("delete"), shift("forwardDelete")}},
        {A::rippleTrimStart, "rippleTrimStart", "Ripple Trim Start to Playhead", G::clip, {key("q")}},
        {A::rippleTrimEnd, "rippleTrimEnd", "Ripple Trim End to Playhead", G::clip, {key("w")}},
        {A::addText, "addText", "Add Text", G::clip, {command("t")}},
        {A::revealInMedia, "revealInMedia", "Reveal in Media", G::clip, {shift("f")}},
        {A::addMarker, "addMarker", "Add Marker", G::mark, {key("m")}},
        {A::setIn, "setIn", "Set In", G::mark, {key("i")}},
        {A::setOut, "setOut", "Set Out", G::mark, {key("o")}},
        {A::clearInOut, "clearInOut", "Clear In and Out", G::mark, {shift("x")}},
        {A::zoomIn, "zoomIn", "Zoom In", G::view, {command("="), key("="), shift("+")}},
        {A::zoomOut, "zoomOut", "Zoom Out", G::view, {command("-"), key("-")}},
        {A::zoomToFit, "zoomToFit", "Zoom to Fit", G::view, {command("0"), shift("z"), key("\\")}},
        {A::snapping, "snapping", "Snapping", G::view, {key("s")}},
        {A::sticky, "sticky", "Sticky Edges", G::view, {key("r")}},
        {A::skimming, "skimming", "Skimming", G::view, {key("k")}},
        {A::audioScrubbing, "audioScrubbing", "Audio Scrubbing", G::view, {shift("s")}},
    };
    return rows;
}

const ActionInfo& info(ShortcutAction action) { return table()[static_cast<std::size_t>(action)]; }

constexpr std::array<std::string_view, 7> groupNames{"File", "Edit", "Playback", "Tools", "Clip", "Mark", "View"};

}  // namespace

const std::array<ShortcutAction, shortcutActionCount>& allShortcutActions() {
    static const auto actions = [] {
        std::array<ShortcutAction, shortcutActionCount> all{};
        for (int i = 0; i < shortcutActionCount; ++i) all[i] = static_cast<ShortcutAction>(i);
        return all;
    }();
    return actions;
}

std::string_view rawValue(ShortcutAction action) { return info(action).raw; }

std::optional<ShortcutAction> shortcutActionFromRaw(std::string_view raw) {
    for (const auto& row : table())
        if (row.raw == raw) return row.action;
    return std::nullopt;
}

QString title(ShortcutAction action) { return QString::fromUtf8(info(action).title); }
ShortcutGroup group(ShortcutAction action) { return info(action).group; }
const std::vector<KeyCombo>& defaultCombos(ShortcutAction action) { return info(action).defaults; }

std::string_view rawValue(ShortcutGroup group) { return groupNames[static_cast<std::size_t>(group)]; }
QString title(ShortcutGroup group) { return QString::fromUtf8(rawValue(group).data(), rawValue(group).size()); }

std::optional<ShortcutGroup> shortcutGroupFromRaw(std::string_view raw) {
    for (std::size_t i = 0; i < groupNames.size(); ++i)
        if (groupNames[i] == raw) return static_cast<ShortcutGroup>(i);
    return std::nullopt;
}

}  // namespace lumivane
