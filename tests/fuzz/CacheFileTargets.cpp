// The caches the program keeps of its own work, read back as whatever happens to be on disk: each reader
// refuses what it doesn't understand and what it takes survives being written and read again.
#include <cmath>

#include "FuzzTargets.h"
#include "analysis/ClipAnalysis.h"
#include "analysis/MediaNotes.h"
#include "analysis/MusicAnalysis.h"
#include "analysis/SceneTagStore.h"
#include "analysis/TranscriptFile.h"

namespace lumivane::fuzz {

namespace {

// A reader whose type writes itself as an optional (none when a number isn't finite): what it writes
// reads back the same.
template <typename Read, typename Write, typename Reader>
void roundTrip(const Read& read, Write write, Reader reader, const char* name) {
    const auto written = write(read);
    if (!written) return;
    const auto again = reader(*written);
    require(again.has_value() && *again == read, name, "what was read is written and read back the same");
}

}  // namespace

void analysisCache(std::string_view bytes) {
    const std::string text(bytes);
    if (const auto clip = ClipAnalysis::fromJson(text))
        roundTrip(*clip, [](const ClipAnalysis& a) { return a.toJson(); }, ClipAnalysis::fromJson, "clip analysis cache");
    if (const auto music = MusicAnalysis::fromJson(text))
        roundTrip(*music, [](const MusicAnalysis& a) { return a.toJson(); }, MusicAnalysis::fromJson, "music analysis cache");
}

void sceneCache(std::string_view bytes) {
    if (const auto tags = SceneTagStore::decode(std::string(bytes)))
        roundTrip(*tags, SceneTagStore::encode, [](const std::string& b) { return SceneTagStore::decode(b); }, "scene cache");
}

void transcriptCache(std::string_view bytes) {
    const auto transcript = TranscriptFile::decode(std::string(bytes));
    if (!transcript) return;
    for (const auto& word : transcript->words)
        if (!std::isfinite(word.start) || !std::isfinite(word.end)) return;  // written as null: not a cache to keep
    const auto again = TranscriptFile::decode(TranscriptFile::encode(*transcript));
    require(again && *again == *transcript, "transcript cache", "what was read is written and read back the same");
}

void noteCache(std::string_view bytes) {
    (void)MediaNotes::decode(bytes);  // the note is shown as it is: only a crash or a hang is wrong here
}

}  // namespace lumivane::fuzz
