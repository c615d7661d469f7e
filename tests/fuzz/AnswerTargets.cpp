// What other programs send: the local language model's answer (as HTTP and as a chat completion), a download server's headers, and a later
// launch of this program handing its documents over the local socket.
#include <algorithm>
#include <array>

#include <QByteArray>

#include "FuzzTargets.h"
#include "agents/MediaDownload.h"
#include "app/DocumentChannel.h"
#include "platform/llm/HTTPAnswer.h"
#include "platform/llm/ModelEndpoint.h"

namespace lumivane::fuzz {

namespace {

QByteArray qbytes(std::string_view bytes) { return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())); }

// The first line of `bytes`, taken off the front.
std::string_view takeLine(std::string_view& bytes) {
    const auto end = std::min(bytes.find('\n'), bytes.size());
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    return line;
}

}  // namespace

void documentMessage(std::string_view bytes) {
    const auto paths = DocumentChannel::readMessage(qbytes(bytes));
    if (!paths) return;
    for (const auto& path : *paths) require(path.is_absolute(), "document hand-over", "only absolute paths are taken");
}

void modelReply(std::string_view bytes) {
    (void)ModelEndpoint::replyText(bytes);
    constexpr std::size_t limit = 4096;
    HTTPAnswer whole(limit), split(limit);
    whole.take(bytes);
    whole.closed();
    const std::size_t cut = bytes.size() / 2;
    split.take(bytes.substr(0, cut));
    split.take(bytes.substr(cut));
    split.closed();
    require(whole.state() == split.state(), "model answer", "the answer reads the same however the connection splits it");
    require(whole.body().size() <= limit, "model answer", "no more of the body is held than the limit");
    if (whole.state() == HTTPAnswer::State::done)
        require(whole.status() == split.status() && whole.body() == split.body(), "model answer",
                "a whole answer has the same status and body however it was split");
}

// Lines: the Content-Disposition header, the Content-Type, the link, then the name the agent asked for.
void downloadAnswer(std::string_view bytes) {
    const std::string_view disposition = takeLine(bytes), mimeType = takeLine(bytes), link = takeLine(bytes);
    const std::string suggested = MediaDownload::suggestedFileName(qbytes(disposition));
    require(suggested.find_first_of("/\\") == std::string::npos, "download", "a suggested name has no folder in it");
    const std::string extension = MediaDownload::extensionFor(link, suggested, mimeType);
    constexpr std::array<std::string_view, 8> kinds{"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac"};
    require(std::find(kinds.begin(), kinds.end(), extension) != kinds.end(), "download", "the extension is a sound file's");
    for (const std::string_view text : {std::string_view(suggested), bytes}) {
        const std::string name = MediaDownload::safeFileName(text);
        require(!name.empty() && name.front() != '.' && name.front() != ' ', "download",
                "a file name is never empty or hidden");
        require(name.find_first_of("/\\:?%*|\"<>\n\r\t") == std::string::npos, "download",
                "a file name has no character that files or shells treat specially");
    }
}

}  // namespace lumivane::fuzz
