/*
 * Builds the strings that the format check logs; nothing is written here, the caller passes each
 * result to its log. The lines for single frames and for mixed-timeline clips share one verdict
 * text, which depends on the testPattern flag. Callers get that flag from the name prefixes kept
 * here and hand it back in.
 */
#include "selfcheck/formatcheck/FormatLines.h"

#include "media/MediaRuntime.h"
#include "platform/color/SourceColor.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SourceColorName.h"
#include "selfcheck/formatcheck/AudioSummary.h"

namespace lumivane::FormatLines {

namespace {

constexpr std::string_view patternPrefixes[] = {"sdr_", "hlg_", "pq_", "applelog_"};

// What follows the label: "NO FRAME", "frame ok" or the worst difference with the samples.
std::string verdict(const std::optional<FrameSamples>& samples, bool testPattern) {
    // Tested before the pattern flag, so a test pattern without a frame reads "NO FRAME" too and
    // the samples are dereferenced only when present.
    if (!samples) return "NO FRAME";
    if (!testPattern) return "frame ok";
    return "worst off by " + std::to_string(samples->worstOff()) + "  [" + samples->list() + "]";
}

}  // namespace

std::string matrixText(const std::array<double, 9>& matrix) {
    std::string text;
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        // Indexes 3 and 6 begin a new row, so nine numbers come out as three groups of three with
        // no separator at either end.
        if (i > 0) text += i % 3 == 0 ? " | " : " ";
        text += ReportText::fixed(matrix[i], 4);
    }
    return text;
}

std::string rec2020MatrixLine() {
    // The matrix is looked up by source colour, not by gamut: appleLog gives the Rec.2020 line,
    // appleLog2 the wide gamut one.
    return "FORMAT matrix Rec.2020 to 709: " + matrixText(SourceColors::gamutMatrix(SourceColor::appleLog));
}

std::string wideGamutMatrixLine() {
    return "FORMAT matrix Apple Wide Gamut to 709: " + matrixText(SourceColors::gamutMatrix(SourceColor::appleLog2));
}

bool isTestPattern(std::string_view name) {
    // Only the beginning counts: "sdr_bars.mov" is a pattern, "my_sdr_bars.mov" is not.
    for (const std::string_view prefix : patternPrefixes)
        if (name.starts_with(prefix)) return true;
    return false;
}

std::string importLine(std::string_view name, double seconds, const MediaAsset& asset, const MediaRuntime* runtime) {
    using ReportText::fixed;
    return "FORMAT " + std::string(name) + ": imported in " + fixed(seconds, 2) + "s as " +
           (asset.kind == MediaKind::video ? "video " : "audio ") + std::to_string(asset.width) + "x" +
           std::to_string(asset.height) + " " + fixed(asset.fps, 3) + " fps " + fixed(asset.contentLength(), 2) +
           "s, audio " + audioSummary(runtime) + (asset.playablePath ? " (converted with ffmpeg)" : "") +
           ", colour " + std::string(sourceColorName(runtime ? runtime->sourceColor : SourceColor::standard));
}

std::string frameLine(std::string_view name, std::string_view label, const std::optional<FrameSamples>& samples,
                      bool testPattern) {
    return "FORMAT " + std::string(name) + ": " + std::string(label) + " " + verdict(samples, testPattern);
}

std::string mixedLine(std::string_view name, const std::optional<FrameSamples>& samples, bool testPattern) {
    return "FORMAT mixed timeline, " + std::string(name) + ": " + verdict(samples, testPattern);
}

}  // namespace lumivane::FormatLines
