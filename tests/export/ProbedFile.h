#pragma once

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace lumivane::testsupport {

// What ffprobe reports of a written file, as its JSON: "streams" (codec, profile, size, rate, colour
// tags, sound format, duration) and "format" (duration). With `frames`, only "frames": the colour tags of every
// video frame as decoded. Empty (and a test failure) when ffprobe can't read the file.
inline nlohmann::json probedFile(const std::filesystem::path& path, bool frames = false) {
    QStringList arguments{"-v", "error", "-of", "json"};
    if (frames)
        arguments << "-select_streams" << "v" << "-show_entries" << "frame=color_primaries,color_transfer,color_space";
    else
        arguments << "-show_entries"
                  << "stream=codec_type,codec_name,profile,width,height,r_frame_rate,color_primaries,color_transfer,"
                     "color_space,sample_rate,channels,bits_per_sample,duration:format=duration";
    arguments << QString::fromStdString(path.string());
    QProcess ffprobe;
    ffprobe.start("ffprobe", arguments);
    if (!ffprobe.waitForFinished(300000) || ffprobe.exitCode() != 0) {
        ADD_FAILURE() << "ffprobe failed on " << path << ": " << ffprobe.readAllStandardError().toStdString();
        return {};
    }
    return nlohmann::json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
}

// The first stream of the type ("video" or "audio"), or null.
inline nlohmann::json streamOf(const nlohmann::json& probed, const std::string& type) {
    if (probed.contains("streams"))
        for (const auto& stream : probed["streams"])
            if (stream.value("codec_type", "") == type) return stream;
    return nullptr;
}

}  // namespace lumivane::testsupport
