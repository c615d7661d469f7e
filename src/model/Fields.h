/*
 * Ties each described type to a compile-time tuple that pairs text keys with pointers to members.
 * Generic code picks the list by type and walks it with forEach, or turns a key into an index with
 * indexOf and reaches that field with visit. sortedOrder offers the same indices arranged by key.
 * An index is a position in one type's list, so it means nothing for another type and shifts when
 * a field is inserted before it.
 */
#pragma once

// The field list of every project type, described once. The file reader and writer and the
// hashing walk these lists; equality is the types' own (member by member in the same order).
// Internal to the model library.

#include <algorithm>
#include <array>
#include <string_view>
#include <tuple>

#include "model/Project.h"

namespace lumivane::fields {

enum class Presence {
    required,   // a missing or null key makes the document unreadable
    defaulted,  // a missing or null key keeps the value of a default-made object
};
// Members of optional type are optional by their type: missing or null reads as none.

template <class Owner, class Member>
struct Field {
    std::string_view key;
    // Applied to an object as object.*member, this gives the field with its real type. Since
    // Member differs from field to field, the lists are tuples and not arrays.
    Member Owner::*member;
    Presence presence;
};

// Owner and member type are both deduced from the pointer, so an entry needs only its key and
// &Type::member.
template <class O, class M>
constexpr Field<O, M> req(std::string_view key, M O::*member) { return {key, member, Presence::required}; }
template <class O, class M>
constexpr Field<O, M> opt(std::string_view key, M O::*member) { return {key, member, Presence::defaulted}; }

// Left undefined for types without a list, which is what lets Described answer false for them
// instead of failing to compile.
template <class T>
struct Of;  // Of<T>::list: a tuple of Field, in declaration order

// Lets generic code tell a type with its own field list from a plain value such as a double. A
// specialisation must be declared before the first use of Of for its type.
template <class T>
concept Described = requires { Of<T>::list; };

template <class T, class Fn>
constexpr void forEach(Fn&& fn) {
    // The comma fold calls fn once per field, strictly from left to right, so callers may count
    // along as indexOf does. Each call gets a differently typed Field, so fn has to be generic,
    // for example a lambda with an auto parameter.
    std::apply([&](const auto&... f) { (fn(f), ...); }, Of<T>::list);
}

// Calls fn with the field at index (declaration order).
template <class T, class Fn>
constexpr void visit(std::size_t index, Fn&& fn) {
    std::apply(
        [&](const auto&... f) {
            // Tuple elements cannot be picked by a run-time index, so the fold compares every
            // position and calls fn at the one that matches: index 2 of RGBA reaches "b". An index
            // past the end calls nothing. The other arm is void, so fn must return void as well.
            std::size_t i = 0;
            ((i++ == index ? fn(f) : void()), ...);
        },
        Of<T>::list);
}

// Usable as an array size, because it is worked out from the tuple's type alone.
template <class T>
constexpr std::size_t count = std::tuple_size_v<decltype(Of<T>::list)>;

// The index of the field with this key, or -1.
template <class T>
int indexOf(std::string_view key) {
    int i = 0;
    int found = -1;
    forEach<T>([&](const auto& f) {
        // The walk cannot stop early, so the test on found keeps the first match. For Clip, "kind"
        // gives 2.
        if (found < 0 && f.key == key) found = i;
        ++i;
    });
    return found;
}

// Field indices in ascending order of their keys.
template <class T>
const std::array<std::size_t, count<T>>& sortedOrder() {
    // Built on the first call for each T and shared by later calls; the language makes this
    // initialisation happen once even with several threads. The returned reference stays valid
    // until the program ends.
    static const auto order = [] {
        std::array<std::string_view, count<T>> keys{};
        std::size_t i = 0;
        forEach<T>([&](const auto& f) { keys[i++] = f.key; });
        std::array<std::size_t, count<T>> idx{};
        for (std::size_t k = 0; k < idx.size(); ++k) idx[k] = k;
        // Indices are sorted, not the fields themselves: RGBA's keys r, g, b, a give {3, 2, 1, 0}.
        // Keys compare character by character, so capitals come before small letters and "fadeIn"
        // before "fadeInCurve". Keys within a list must differ for the order to be definite.
        std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        return idx;
    }();
    return order;
}

// A member added to a type has to be added to its list too, or code that walks the list passes
// over it.
template <> struct Of<RGBA> {
    static constexpr auto list = std::tuple{req("r", &RGBA::r), req("g", &RGBA::g), req("b", &RGBA::b),
                                            req("a", &RGBA::a)};
};
template <> struct Of<TextStyle> {
    static constexpr auto list = std::tuple{
        req("string", &TextStyle::string), req("fontName", &TextStyle::fontName), req("bold", &TextStyle::bold),
        req("size", &TextStyle::size), req("color", &TextStyle::color), req("x", &TextStyle::x),
        req("y", &TextStyle::y)};
};
// Only id and kind are demanded; a track without the later keys still reads, and those members
// keep their defaults.
template <> struct Of<Track> {
    static constexpr auto list = std::tuple{
        req("id", &Track::id), req("kind", &Track::kind), opt("hidden", &Track::hidden),
        opt("muted", &Track::muted), opt("gainDB", &Track::gainDB), opt("solo", &Track::solo),
        opt("locked", &Track::locked), opt("duckUnder", &Track::duckUnder), opt("duckDB", &Track::duckDB)};
};
template <> struct Of<Marker> {
    static constexpr auto list = std::tuple{req("id", &Marker::id), req("time", &Marker::time),
                                            req("name", &Marker::name), req("tint", &Marker::tint)};
};
template <> struct Of<Transition> {
    static constexpr auto list = std::tuple{req("kind", &Transition::kind), req("duration", &Transition::duration)};
};
template <> struct Of<TransitionEdge> {
    static constexpr auto list = std::tuple{req("start", &TransitionEdge::start), req("end", &TransitionEdge::end),
                                            req("kind", &TransitionEdge::kind)};
};
// No part of a ramp is defaulted, so a partly written one is not filled in.
template <> struct Of<SpeedRamp> {
    static constexpr auto list = std::tuple{
        req("inFrom", &SpeedRamp::inFrom), req("inTo", &SpeedRamp::inTo), req("outFrom", &SpeedRamp::outFrom),
        req("outTo", &SpeedRamp::outTo), req("startSpeed", &SpeedRamp::startSpeed),
        req("endSpeed", &SpeedRamp::endSpeed)};
};
template <> struct Of<ZoomMove> {
    static constexpr auto list = std::tuple{req("mode", &ZoomMove::mode), req("p1", &ZoomMove::p1),
                                            req("p2", &ZoomMove::p2), req("p3", &ZoomMove::p3),
                                            req("p4", &ZoomMove::p4), req("smooth", &ZoomMove::smooth)};
};
// zoom is a std::optional, so despite req its key may be missing and reads as no zoom move; scale,
// x and y must be there.
template <> struct Of<ClipTransform> {
    static constexpr auto list = std::tuple{req("scale", &ClipTransform::scale), req("x", &ClipTransform::x),
                                            req("y", &ClipTransform::y), req("zoom", &ClipTransform::zoom)};
};
template <> struct Of<ReverseSource> {
    static constexpr auto list = std::tuple{req("assetID", &ReverseSource::assetID),
                                            req("sourceStart", &ReverseSource::sourceStart)};
};
template <> struct Of<WheelPoint> {
    static constexpr auto list = std::tuple{req("x", &WheelPoint::x), req("y", &WheelPoint::y)};
};
// look may be missing because it is optional, but lookIntensity may not, even in a grade without a
// look.
template <> struct Of<ColorGrade> {
    static constexpr auto list = std::tuple{
        req("look", &ColorGrade::look), req("lookIntensity", &ColorGrade::lookIntensity),
        req("exposure", &ColorGrade::exposure), req("contrast", &ColorGrade::contrast),
        req("saturation", &ColorGrade::saturation), req("temperature", &ColorGrade::temperature),
        req("tint", &ColorGrade::tint), req("shadows", &ColorGrade::shadows),
        req("midtones", &ColorGrade::midtones), req("highlights", &ColorGrade::highlights)};
};
template <> struct Of<Clip> {
    static constexpr auto list = std::tuple{
        req("id", &Clip::id), req("trackID", &Clip::trackID), req("kind", &Clip::kind),
        req("assetID", &Clip::assetID), req("start", &Clip::start), req("duration", &Clip::duration),
        req("sourceStart", &Clip::sourceStart), req("speed", &Clip::speed), req("fadeIn", &Clip::fadeIn),
        req("fadeOut", &Clip::fadeOut), req("fadeInCurve", &Clip::fadeInCurve),
        req("fadeOutCurve", &Clip::fadeOutCurve), req("gainDB", &Clip::gainDB), req("linkID", &Clip::linkID),
        req("color", &Clip::color), req("text", &Clip::text), req("grade", &Clip::grade),
        req("transform", &Clip::transform), req("transitionIn", &Clip::transitionIn),
        req("freeze", &Clip::freeze), req("reversedFrom", &Clip::reversedFrom), req("reversed", &Clip::reversed),
        req("ramp", &Clip::ramp), req("captioned", &Clip::captioned)};
};
// The key "duration" stands for the member endSecond. Lookups by key must use "duration", and
// renaming the member must leave the key alone for existing files to stay readable.
template <> struct Of<MediaAsset> {
    static constexpr auto list = std::tuple{
        req("id", &MediaAsset::id), req("path", &MediaAsset::path),
        req("relativePath", &MediaAsset::relativePath), req("playablePath", &MediaAsset::playablePath),
        req("name", &MediaAsset::name), req("kind", &MediaAsset::kind), req("duration", &MediaAsset::endSecond),
        req("contentStart", &MediaAsset::contentStart),
        req("width", &MediaAsset::width), req("height", &MediaAsset::height), req("fps", &MediaAsset::fps),
        req("hasAudio", &MediaAsset::hasAudio), req("bookmark", &MediaAsset::bookmark)};
};
template <> struct Of<MediaFolder> {
    static constexpr auto list = std::tuple{req("id", &MediaFolder::id), req("path", &MediaFolder::path),
                                            req("relativePath", &MediaFolder::relativePath),
                                            req("bookmark", &MediaFolder::bookmark)};
};
// With every field defaulted, an empty object reads as the default style.
template <> struct Of<CaptionStyle> {
    static constexpr auto list = std::tuple{
        opt("size", &CaptionStyle::size), opt("y", &CaptionStyle::y), opt("highlight", &CaptionStyle::highlight),
        opt("textColor", &CaptionStyle::textColor), opt("highlightColor", &CaptionStyle::highlightColor),
        opt("outline", &CaptionStyle::outline), opt("outlineColor", &CaptionStyle::outlineColor)};
};
template <> struct Of<CaptionTrack> {
    static constexpr auto list = std::tuple{req("hidden", &CaptionTrack::hidden), req("style", &CaptionTrack::style)};
};
template <> struct Of<CaptionFix> {
    static constexpr auto list = std::tuple{req("start", &CaptionFix::start), req("text", &CaptionFix::text),
                                            req("merged", &CaptionFix::merged)};
};
// Describes a single entry, not the MagicHistory that holds it.
template <> struct Of<MagicHistory::Entry> {
    static constexpr auto list = std::tuple{req("text", &MagicHistory::Entry::text),
                                            req("tab", &MagicHistory::Entry::tab),
                                            req("date", &MagicHistory::Entry::date)};
};
// No field here uses opt, so a new member that older files lack needs opt or an optional type, or
// those files become unreadable.
template <> struct Of<Project> {
    static constexpr auto list = std::tuple{
        req("width", &Project::width), req("height", &Project::height), req("fps", &Project::fps),
        req("settingsLocked", &Project::settingsLocked), req("videoTracks", &Project::videoTracks),
        req("audioTracks", &Project::audioTracks), req("clips", &Project::clips), req("assets", &Project::assets),
        req("exportName", &Project::exportName), req("exportDir", &Project::exportDir),
        req("markers", &Project::markers), req("inPoint", &Project::inPoint), req("outPoint", &Project::outPoint),
        req("magicHistory", &Project::magicHistory), req("captions", &Project::captions),
        req("captionFixes", &Project::captionFixes), req("folders", &Project::folders),
        req("hiddenMedia", &Project::hiddenMedia)};
};

}  // namespace lumivane::fields
