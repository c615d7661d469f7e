#pragma once

#include <string>
#include <string_view>

#include "platform/av/MediaFile.h"

namespace lumivane {

class MediaRuntime;

// How the format check names a file's sound: "aac  2ch 48000Hz" — the sound format's four-character
// code, the channel count and the sample rate (whole hertz); "none" without a runtime or sound track.
// Any thread.
std::string audioSummary(const MediaRuntime* runtime);

// The four-character code of a sound track's codec, as media tools name sound formats: "aac " (AAC,
// with its trailing space), "lpcm" (every linear PCM variant), ".mp3", "alac", "flac", "opus", "ac-3",
// "ulaw", "alaw", ...; "?" for a codec that has none. Any thread.
std::string_view fourCharacterCode(const av::TrackInfo& track);

}  // namespace lumivane
