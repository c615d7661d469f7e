/*
 * Defines the enumerations and links each value to its string through a constant table chosen by
 * type. The lookups in both directions and the list of cases read that same table, so a new case
 * needs both an enumerator and a table row. Nothing is built at run time, and each lookup is a
 * short linear scan.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace lumivane {

// The project's enumerations. Each is stored by its raw string (the case name, except for
// ZoomMode), listed once in its EnumTraits table in case order.

enum class TrackKind { video, audio };
enum class ClipKind { video, audio, image, solid, text };
enum class MediaKind { video, audio, image };
enum class FadeCurve { linear, easeIn, easeOut, smooth };
enum class TransitionKind { dissolve, dipToBlack, wipe };
enum class MarkerTint { white, yellow, green, blue, purple, red };
enum class TimeStyle { timecode, simple };  // a preference, never stored in a project
enum class ZoomMode { zoomIn, inOut, zoomOut };

// Declared without a body, so using the helpers below with an enum that has no table fails to
// compile.
template <class E>
struct EnumTraits;

// The variadic part is needed because the preprocessor splits the braced pairs at their commas;
// __VA_ARGS__ puts them back together unchanged.
#define LUMIVANE_ENUM_TABLE(E, ...)                                                   \
    template <>                                                                        \
    struct EnumTraits<E> {                                                             \
        static constexpr std::pair<E, std::string_view> cases[] = {__VA_ARGS__};       \
    };

// Changing a string here means enumFromRaw no longer recognises the old one in existing data.
LUMIVANE_ENUM_TABLE(TrackKind, {TrackKind::video, "video"}, {TrackKind::audio, "audio"})
LUMIVANE_ENUM_TABLE(ClipKind, {ClipKind::video, "video"}, {ClipKind::audio, "audio"}, {ClipKind::image, "image"},
                    {ClipKind::solid, "solid"}, {ClipKind::text, "text"})
LUMIVANE_ENUM_TABLE(MediaKind, {MediaKind::video, "video"}, {MediaKind::audio, "audio"}, {MediaKind::image, "image"})
LUMIVANE_ENUM_TABLE(FadeCurve, {FadeCurve::linear, "linear"}, {FadeCurve::easeIn, "easeIn"},
                    {FadeCurve::easeOut, "easeOut"}, {FadeCurve::smooth, "smooth"})
LUMIVANE_ENUM_TABLE(TransitionKind, {TransitionKind::dissolve, "dissolve"},
                    {TransitionKind::dipToBlack, "dipToBlack"}, {TransitionKind::wipe, "wipe"})
LUMIVANE_ENUM_TABLE(MarkerTint, {MarkerTint::white, "white"}, {MarkerTint::yellow, "yellow"},
                    {MarkerTint::green, "green"}, {MarkerTint::blue, "blue"}, {MarkerTint::purple, "purple"},
                    {MarkerTint::red, "red"})
LUMIVANE_ENUM_TABLE(TimeStyle, {TimeStyle::timecode, "timecode"}, {TimeStyle::simple, "simple"})
LUMIVANE_ENUM_TABLE(ZoomMode, {ZoomMode::zoomIn, "in"}, {ZoomMode::inOut, "inOut"}, {ZoomMode::zoomOut, "out"})

#undef LUMIVANE_ENUM_TABLE

template <class E>
constexpr std::string_view rawValue(E value) {
    for (const auto& [e, raw] : EnumTraits<E>::cases)
        if (e == value) return raw;
    // A value without a table row gives an empty view, not an error.
    return {};
}

// The match is exact and case-sensitive: for ZoomMode, "in" gives zoomIn, while "zoomIn" gives
// nullopt.
template <class E>
constexpr std::optional<E> enumFromRaw(std::string_view raw) {
    for (const auto& [e, r] : EnumTraits<E>::cases)
        if (r == raw) return e;
    return std::nullopt;
}

// Every case in declaration order.
template <class E>
constexpr auto allCases() {
    // The length comes from the table, so a case without a row is absent here too.
    constexpr auto n = std::size(EnumTraits<E>::cases);
    std::array<E, n> out{};
    for (std::size_t i = 0; i < n; ++i) out[i] = EnumTraits<E>::cases[i].first;
    return out;
}

}  // namespace lumivane
