#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The DOWNLOAD group: the media downloader without the network, into "download-test" in the output
// folder (removed first; the first download makes it again), with "page.html" written beside it:
//
//   kept         the source sound fetched through a file link as "Test: Track/One" is there as
//                "Test  Track One.<ext>"
//   notes        its "Sources.txt" names the sample page and the licence
//   refusedPage  "page.html" through a file link is refused as a web page
//   refusedHTTP  a plain-http link is refused by its scheme, before any request
//   leftovers    entries of the download folder whose names begin with "page"
//
// The source is the first imported sound file, else the first video with sound; with neither the group
// writes "DOWNLOAD FAIL no audio to test with" and downloads nothing.
struct DownloadChecks {
    bool kept = false, notes = false, refusedPage = false, refusedHTTP = false;
    std::size_t leftovers = 0;
};

inline constexpr const char* downloadSamplePage = "https://example.com/track";
inline constexpr const char* downloadPlainLink = "http://example.com/a.mp3";

// The source file: the playable file of the first audio asset, else of the first video with sound.
std::optional<std::filesystem::path> downloadSource(const SharedList<MediaAsset>& imported);
// The three downloads and the checks, each download awaited (with the event loop running) up to `limit`.
// Main thread.
DownloadChecks measureDownload(const std::filesystem::path& source, const std::filesystem::path& outDir,
                               std::chrono::milliseconds limit);
bool downloadPasses(const DownloadChecks& checks);
// "DOWNLOAD OK|FAIL kept=… notes=… refusedPage=… refusedHTTP=… leftovers=N"
std::string downloadLine(const DownloadChecks& checks);

// Prepares the folder and the page, measures, writes the line and records the result. Main thread.
void runDownloadGroup(SelfTestRun& run);

}  // namespace lumivane
