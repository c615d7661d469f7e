#pragma once

#include <QList>
#include <QSslCertificate>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "agents/Task.h"
#include "model/Result.h"

namespace lumivane {

// Fetches one music or sound file from a direct https link into a download folder, for the agents'
// "download_media". The file is streamed into a hidden temporary file in the folder (".download-XXXXXX",
// which no folder scan takes for media), checked to be sound of at least a second, then given a name of
// its own that replaces nothing ("Name.mp3", "Name 2.mp3", …), and its origin is appended to the folder's
// "Sources.txt". A refused download leaves no file behind; every refusal is one sentence for the agent.
//
// Thread contract: main thread (the transfer runs on Qt's network machinery, the check of the file on a
// worker); the caller resumes on the main thread.
namespace MediaDownload {

// The largest file taken: 200 MiB.
inline constexpr std::int64_t largestFile = 209'715'200;

struct Request {
    std::string link;                        // as the agent gave it, trimmed
    std::optional<std::string> name;         // what to call the file
    std::optional<std::string> sourcePage;   // where the agent found it
    std::optional<std::string> licence;      // what its licence allows
    std::filesystem::path folder;            // made when missing
};

struct Options {
    std::int64_t sizeCap = largestFile;
    // Also takes "file:" links; only the program's own self-test sets it.
    bool allowFileLinks = false;
    // Extra certificate authorities trusted for this transfer (tests' own servers); none in the program.
    QList<QSslCertificate> extraAuthorities;
    std::chrono::milliseconds idleLimit{120'000};
    std::chrono::milliseconds deadline{600'000};
};

// The stored file's path, or the refusal's sentence.
Task<Result<std::filesystem::path>> fetch(Request request, Options options = {});

// "Downloaded Music" beside the project file, else in the program's data folder.
std::filesystem::path folder(const std::optional<std::filesystem::path>& projectFile);

// A file-name stem from any text: characters that files or shells treat specially, line breaks and
// control characters become spaces, the ends are trimmed, leading dots dropped, "Music" when nothing is
// left, at most 80 characters as a person counts them.
std::string safeFileName(std::string_view text);

// The file name a server suggests in its Content-Disposition header, "" without one.
std::string suggestedFileName(const QByteArray& disposition);

// The extension a file gets from its link, the server's suggested name, or its MIME type.
std::string extensionFor(std::string_view link, std::string_view suggestedName, std::string_view mimeType);

}  // namespace MediaDownload

}  // namespace lumivane
