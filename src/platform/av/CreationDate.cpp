/*
 * Looks for a recording date in the media file's own metadata and falls back to the kernel's
 * record of the file. A file that can't be opened or a tag that can't be parsed isn't reported as
 * an error: the search just moves on to the next source.
 */
#include "platform/av/CreationDate.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QString>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "platform/av/InputFile.h"

namespace lumivane::av {

namespace {

std::optional<double> taggedDate(const AVDictionary* metadata) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, "creation_time", nullptr, 0);
    if (!entry || !entry->value) return std::nullopt;
    // Written as ISO 8601, e.g. "2024-05-01T10:20:30.000000Z".
    QDateTime date = QDateTime::fromString(QString::fromUtf8(entry->value), Qt::ISODateWithMs);
    if (!date.isValid()) date = QDateTime::fromString(QString::fromUtf8(entry->value), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    // Milliseconds to seconds, keeping the fraction: 1500 becomes 1.5.
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

std::optional<double> fileBirthTime(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0) return std::nullopt;
    // statx can succeed without supplying a birth time, so the mask decides; otherwise the zeroed
    // field would pass for 1970.
    if (!(info.stx_mask & STATX_BTIME)) return std::nullopt;
    return static_cast<double>(info.stx_btime.tv_sec) + info.stx_btime.tv_nsec / 1e9;
}

std::optional<double> creationDate(const std::string& path) {
    if (auto opened = InputFile::open(path, nullptr)) {
        const AVFormatContext* context = (*opened)->context();
        if (auto date = taggedDate(context->metadata)) return date;
        if (context->nb_streams > 0)
            if (auto date = taggedDate(context->streams[0]->metadata)) return date;
    }
    return fileBirthTime(path);
}

}  // namespace lumivane::av
