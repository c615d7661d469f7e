#include "support/MediaFixtures.h"

#include <QProcess>
#include <QStringList>

#include <sstream>

#include <gtest/gtest.h>

namespace lumivane::testsupport {

namespace {

std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

std::filesystem::path makeMediaFile(const TempFolder& folder, const std::string& name, const Arguments& arguments) {
    const std::filesystem::path output = folder / name;
    QStringList list{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    list << QString::fromStdString(output.string());

    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", list);
    const bool finished = ffmpeg.waitForStarted() && ffmpeg.waitForFinished(120'000);
    if (!finished || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0 ||
        !std::filesystem::exists(output)) {
        ADD_FAILURE() << "ffmpeg couldn't make " << name << ": " << ffmpeg.readAll().toStdString()
                      << (finished ? "" : ffmpeg.errorString().toStdString());
        return {};
    }
    return output;
}

Arguments lavfiInput(const std::string& graph) { return {"-f", "lavfi", "-i", graph}; }

Arguments videoInput(const std::string& source, int width, int height, int rate, double seconds) {
    const char* separator = source.find('=') == std::string::npos ? "=" : ":";
    return lavfiInput(source + separator + "size=" + std::to_string(width) + "x" + std::to_string(height) +
                      ":rate=" + std::to_string(rate) + ":duration=" + number(seconds));
}

Arguments sineInput(int sampleRate, double seconds, int frequency) {
    return lavfiInput("sine=frequency=" + std::to_string(frequency) + ":sample_rate=" + std::to_string(sampleRate) +
                      ":duration=" + number(seconds));
}

Arguments h264Options(int keyframeInterval) {
    const std::string interval = std::to_string(keyframeInterval);
    return {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
            "-g", interval, "-keyint_min", interval, "-sc_threshold", "0"};
}

Arguments aacOptions(int channels) { return {"-c:a", "aac", "-ac", std::to_string(channels), "-b:a", "96k"}; }

Arguments turnedForDisplay(const std::filesystem::path& source, int clockwiseDegrees) {
    const int counterClockwise = ((360 - clockwiseDegrees) % 360 + 360) % 360;
    return {"-i", source.string(), "-c", "copy", "-metadata:s:v:0", "rotate=" + std::to_string(counterClockwise)};
}

const std::filesystem::path& MediaFixtures::get(const std::string& name, const Arguments& arguments) {
    auto found = made_.find(name);
    if (found == made_.end())
        found = made_.emplace(name, makeMediaFile(folder_, name, arguments)).first;
    return found->second;
}

}  // namespace lumivane::testsupport
