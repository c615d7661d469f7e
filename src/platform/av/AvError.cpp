/*
 * Translates FFmpeg error codes into an ErrorKind and a readable sentence. Cancellation leaves
 * early with one fixed error, so its message is the same whatever the context; other codes get the
 * context joined to FFmpeg's description.
 */
#include "platform/av/AvError.h"

#include <cerrno>
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace lumivane::av {

namespace {

// Codes not listed fall to ErrorKind::failed, so a new code needs a case only if callers must tell
// it apart.
ErrorKind kindOf(int code) {
    switch (code) {
        case AVERROR_EXIT:
            return ErrorKind::cancelled;
        case AVERROR(ENOENT):
            return ErrorKind::notFound;
        case AVERROR(EACCES):
        case AVERROR(EPERM):
        case AVERROR(EIO):
        case AVERROR(ENOSPC):
            return ErrorKind::io;
        case AVERROR_INVALIDDATA:
        case AVERROR_EOF:
            return ErrorKind::badInput;
        case AVERROR_DECODER_NOT_FOUND:
        case AVERROR_DEMUXER_NOT_FOUND:
        case AVERROR_PROTOCOL_NOT_FOUND:
        case AVERROR_STREAM_NOT_FOUND:
        case AVERROR_PATCHWELCOME:
        case AVERROR(ENOSYS):
            return ErrorKind::unsupported;
        default:
            return ErrorKind::failed;
    }
}

}  // namespace

Error avError(int code, std::string_view context) {
    if (code == AVERROR_EXIT)
        return cancelledError();
    char words[AV_ERROR_MAX_STRING_SIZE] = {};
    // A negative result means FFmpeg has no description for the code, so the number itself goes
    // into the message.
    if (av_strerror(code, words, sizeof words) < 0)
        return makeError(kindOf(code), std::string(context) + ": error " + std::to_string(code) + ".");
    // For AVERROR(ENOENT) and "Couldn't open the file" this builds "Couldn't open the file: No
    // such file or directory."
    std::string message(context);
    message += ": ";
    message += words;
    if (!message.empty() && message.back() != '.')
        message += '.';
    return makeError(kindOf(code), std::move(message));
}

Error cancelledError() { return makeError(ErrorKind::cancelled, "Reading the media file was cancelled."); }

}  // namespace lumivane::av
