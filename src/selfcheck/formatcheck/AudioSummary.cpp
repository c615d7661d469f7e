/*
 * Turns a runtime's sound track into the short text that the import line prints. The codec id is
 * looked up in a fixed table first, then the codec name's prefix decides between "lpcm" and "?".
 */
#include "selfcheck/formatcheck/AudioSummary.h"

#include <cmath>

#include "media/MediaRuntime.h"

namespace lumivane {

namespace {

struct CodeOf {
    std::string_view codec;  // FFmpeg's codec name
    std::string_view code;
};

// Codecs with a code of their own; µ-law and A-law are PCM to FFmpeg but have their own codes.
constexpr CodeOf codes[] = {
    {"aac", "aac "},        {"mp3", ".mp3"},       {"mp2", ".mp2"},       {"mp1", ".mp1"},
    {"alac", "alac"},       {"flac", "flac"},      {"opus", "opus"},      {"ac3", "ac-3"},
    {"eac3", "ec-3"},       {"pcm_mulaw", "ulaw"}, {"pcm_alaw", "alaw"},  {"amr_nb", "samr"},
    {"amr_wb", "sawb"},     {"adpcm_ima_qt", "ima4"}, {"ilbc", "ilbc"},   {"qdm2", "QDM2"},
    {"qdmc", "QDMC"},       {"gsm_ms", "agsm"},
};

}  // namespace

std::string_view fourCharacterCode(const av::TrackInfo& track) {
    // An id of 0 matches no entry, whatever codecIdNamed gives for a name.
    for (const CodeOf& entry : codes)
        if (track.codecId != 0 && track.codecId == av::codecIdNamed(entry.codec)) return entry.code;
    // Has to follow the table: pcm_mulaw and pcm_alaw begin with "pcm_" too and would otherwise
    // come out as "lpcm".
    if (track.codecName.starts_with("pcm_")) return "lpcm";
    return "?";
}

std::string audioSummary(const MediaRuntime* runtime) {
    if (!runtime || !runtime->audioTrack) return "none";
    const av::TrackInfo& track = *runtime->audioTrack;
    return std::string(fourCharacterCode(track)) + " " + std::to_string(track.channels) + "ch " +
           std::to_string(static_cast<long long>(std::trunc(static_cast<double>(track.sampleRate)))) + "Hz";
}

}  // namespace lumivane
