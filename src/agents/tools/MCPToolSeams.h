#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "agents/MediaDownload.h"
#include "analysis/ClipAnalysis.h"
#include "analysis/MusicAnalysis.h"

namespace lumivane {

class EditorModel;
class Transcripts;

// What the tools call outside the tool server that other parts of the program provide, and the paces
// of their waits. The program's tools use shared(); tests register tools with seams of their own.
//
// Thread contract: main thread.
struct MCPToolSeams {
    // Starts the on-device assistant's automatic edit on the live editor with every setting unchanged,
    // not from the mouse pointer. Its answer: none when the run started, else why it did not, as the end
    // of a sentence that begins "The automatic edit didn't start: ". None: "auto_edit" is not in this
    // build.
    std::function<std::optional<std::string>(EditorModel& model)> startMagicRun;

    std::chrono::milliseconds runLook{100};         // how often "auto_edit" looks while its run runs
    std::chrono::milliseconds exportLook{500};      // how often a waiting "export" looks at its item
    std::chrono::milliseconds exportWait{240000};   // how long it waits at most

    // How "download_media" fetches: the program's limits, no extra certificate authorities.
    MediaDownload::Options download;
    // The transcript store "get_transcript" and "set_captions" read and wait on (none: the shared one),
    // and how long they wait for one file's transcript.
    Transcripts* transcripts = nullptr;
    double transcriptWait = 90;
    // How "analyze_media" gets a file's analyses (off the main thread; none: the cached or computed ones).
    std::function<std::optional<MusicAnalysis>(const std::string& path)> loadMusic;
    std::function<std::optional<ClipAnalysis>(const std::string& path, MediaKind kind)> loadClip;

    static MCPToolSeams& shared();
};

}  // namespace lumivane
