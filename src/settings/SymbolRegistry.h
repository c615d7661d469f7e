#pragma once

#include <QPainterPath>

#include <string_view>
#include <vector>

namespace lumivane {

// One symbol of the program's own set, drawn on the same 16 × 16 grid as LineIcon.
struct SymbolShape {
    QPainterPath path;  // grid units
    bool filled = true;  // filled; otherwise stroked with a width after the font weight
};

// The symbols the transport and toolbar show by name ("play.fill", "pause.fill", "backward.end.fill",
// "forward.end.fill", "backward.frame.fill", "forward.frame.fill", "chevron.down", "stop.fill", "plus",
// "arrow.down", "sparkles", "wand.and.sparkles", "repeat", "arrow.up.left.and.arrow.down.right",
// "arrow.down.right.and.arrow.up.left"), the inspector's header and row symbols ("chevron.right",
// "arrow.right", "arrow.up.and.down", "checkmark", "magnifyingglass", "square.fill", "speaker.wave.2",
// "waveform", "film", "photo", "rectangle.on.rectangle", "square.stack", "captions.bubble",
// "clock.arrow.circlepath"), the settings tabs' ("gearshape", "keyboard", "arrow.down.circle"), the
// export sheet's and job list's ("folder", "display", "doc", "xmark", "xmark.circle", "clock",
// "checkmark.circle.fill", "exclamationmark.triangle.fill") and the media library's ("chevron.left",
// "xmark.circle.fill", "text.bubble", "arrow.down.to.line", with the folder and the warning triangle) and
// the assistant's effort chip's ("gauge.with.dots.needle.33percent"), and the assistant popover's ("lightbulb",
// "asterisk", "circle.dashed", "cpu" for the model on this computer, and the Ideas menu's "scissors",
// "metronome", "camera.filters", "wand.and.stars", "star", "iphone", "timer", "tortoise",
// "slider.horizontal.3", "wind", "book", "person.wave.2", "music.note").
// They are our own drawings, not the desktop's icon theme, so they look alike on every desktop. A view
// that needs another symbol adds it to the table in the .cpp.
class SymbolRegistry {
public:
    // The symbol of that name, or null when there is none.
    static const SymbolShape* find(std::string_view name);
    // Every name, in table order.
    static std::vector<std::string_view> names();
};

}  // namespace lumivane
