#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "model/Enums.h"
#include "model/Project.h"

namespace lumivane {

// How one export is made: file kind, picture size and shape, codec and quality, sound and loudness, the
// framing of a crop, and whether only the in/out range goes out. The export sheet edits one, every
// queued export keeps one, and the exporter and the export job read it. Never stored on disk.
//
// The three rules here (the project that is exported, the output size and the video bit rate) are the
// one place the sheet, the tool server and the exporter take them from. A plain value; any thread.
struct ExportSettings {
    enum class Format { mp4, wav };                              // "Video", "Audio"
    enum class Quality { high, web };                            // "High", "Web"
    enum class Codec { h264, hevc };                             // "H.264", "HEVC"
    enum class Shape { original, vertical, square, portrait };   // the case names

    // Which part of the canvas a crop keeps: x from 0 (left) to 1 (right), y from 0 (top) to 1 (bottom).
    struct Point {
        double x = 0.5;
        double y = 0.5;
        friend bool operator==(const Point&, const Point&) = default;
    };

    Format format = Format::mp4;
    // Requested output height in pixels; for vertical, square and portrait the short side (the width).
    // None: taken from the canvas.
    std::optional<int> height;
    Codec codec = Codec::h264;  // not used for wav
    Quality quality = Quality::high;
    bool includeAudio = true;   // whether an MP4 carries sound
    // Target integrated loudness in LUFS; none keeps the levels as mixed.
    std::optional<double> loudness;
    Shape shape = Shape::original;
    Point reframe;
    bool rangeOnly = false;
    // Whether the finished file may take the place of a file at the target. Off for exports that must
    // never overwrite anything (an agent's): a file that appears at the target while the export runs
    // makes it fail instead.
    bool replacesFile = true;

    friend bool operator==(const ExportSettings&, const ExportSettings&) = default;

    // The project this export renders: with rangeOnly and an in or out point set, the project cut to
    // the in/out range (ends swapped when the in point lies after the out point) and moved to start at
    // 0; otherwise, and for a range shorter than one frame, the project as it is.
    Project exportProject(const Project& project) const;

    // The output frame (width, height): whole, even, at least 2 each. Reads only the canvas size.
    //   original: height as asked (else the canvas's), the width in the canvas's proportion;
    //   vertical 9:16, square 1:1, portrait 4:5: the asked height (else the canvas's short side) is the
    //   width, the height follows from the shape.
    std::pair<double, double> outputSize(const Project& project) const;

    // Average video bit rate in bits per second: width × height × min(fps, 60) × bits per pixel (0.2
    // high, 0.085 web; × 0.62 for HEVC), truncated.
    std::int64_t videoBitRate(double width, double height, double fps) const;

    // Whether the file carries sound: always for wav, for an MP4 when includeAudio is set.
    bool carriesSound() const { return format == Format::wav || includeAudio; }

    // AAC bit rate of an MP4's sound: 256000 high, 160000 web.
    int audioBitRate() const;

    // "mp4" or "wav", without a dot.
    std::string_view fileExtension() const;
};

// Raw values of the settings' enumerations, for rawValue / enumFromRaw / allCases (model/Enums.h):
// exact and case-sensitive.
template <>
struct EnumTraits<ExportSettings::Format> {
    static constexpr std::pair<ExportSettings::Format, std::string_view> cases[] = {
        {ExportSettings::Format::mp4, "Video"}, {ExportSettings::Format::wav, "Audio"}};
};
template <>
struct EnumTraits<ExportSettings::Quality> {
    static constexpr std::pair<ExportSettings::Quality, std::string_view> cases[] = {
        {ExportSettings::Quality::high, "High"}, {ExportSettings::Quality::web, "Web"}};
};
template <>
struct EnumTraits<ExportSettings::Codec> {
    static constexpr std::pair<ExportSettings::Codec, std::string_view> cases[] = {
        {ExportSettings::Codec::h264, "H.264"}, {ExportSettings::Codec::hevc, "HEVC"}};
};
template <>
struct EnumTraits<ExportSettings::Shape> {
    static constexpr std::pair<ExportSettings::Shape, std::string_view> cases[] = {
        {ExportSettings::Shape::original, "original"},
        {ExportSettings::Shape::vertical, "vertical"},
        {ExportSettings::Shape::square, "square"},
        {ExportSettings::Shape::portrait, "portrait"}};
};

}  // namespace lumivane
