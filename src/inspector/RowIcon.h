#pragma once

#include <QString>

#include <utility>

namespace lumivane {

// The icon that heads a parameter row: a named symbol (the Glyph set), or one of the two fade pictures,
// an arrow running into an upright bar (fade-in) or leaving it (fade-out).
struct RowIcon {
    enum class Kind { symbol, fadeIn, fadeOut };

    Kind kind = Kind::symbol;
    QString symbol;  // for Kind::symbol

    static RowIcon named(QString symbol) { return {Kind::symbol, std::move(symbol)}; }
    static RowIcon fadeIn() { return {Kind::fadeIn, {}}; }
    static RowIcon fadeOut() { return {Kind::fadeOut, {}}; }

    friend bool operator==(const RowIcon&, const RowIcon&) = default;
};

}  // namespace lumivane
