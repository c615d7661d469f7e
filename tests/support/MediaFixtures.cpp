/*
 * Builds argument lists and runs ffmpeg or flite with them as child processes, and every maker
 * reports its outcome as a path that is empty on failure. The small option functions return pieces
 * of a command line, which callers put together with joined() and pass to makeMediaFile. Speech
 * fixtures take a longer way: each spoken stretch becomes its own WAV file, ffmpeg joins these
 * with generated silence, and a movie then encodes that sound as its first input. MediaFixtures
 * keeps the resulting paths by name.
 */
#include "support/MediaFixtures.h"

#include <QProcess>
#include <QStringList>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace lumivane::testsupport {

namespace {

std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Runs a program that writes `output`; a failure is a test failure with the program's own message and gives
// an empty path.
std::filesystem::path runMaker(const QString& program, const QStringList& arguments,
                               const std::filesystem::path& output, const std::string& name) {
    QProcess process;
    // ffmpeg writes its messages to standard error; merging the channels lets the readAll() below
    // pick them up.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that can't be started ends this at once; one still running after 120 seconds
    // counts as failed and is killed when `process` is destroyed.
    const bool finished = process.waitForStarted() && process.waitForFinished(120'000);
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !std::filesystem::exists(output)) {
        // ADD_FAILURE doesn't end the test, so callers go on and have to cope with the empty path.
        // The process's own error text is added just for a failed start or a timeout, when the
        // program may have printed nothing.
        ADD_FAILURE() << program.toStdString() << " couldn't make " << name << ": " << process.readAll().toStdString()
                      << (finished ? "" : process.errorString().toStdString());
        return {};
    }
    return output;
}

}  // namespace

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration. A stream that failed to open is at its end already, which gives the empty
    // string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path makeMediaFile(const TempFolder& folder, const std::string& name, const Arguments& arguments) {
    return makeMediaFile(folder.path(), name, arguments);
}

std::filesystem::path makeMediaFile(const std::filesystem::path& folder, const std::string& name,
                                    const Arguments& arguments) {
    const std::filesystem::path output = folder / name;
    // -nostdin and -y keep ffmpeg from waiting for an answer, and the log level leaves just errors
    // in the failure message.
    QStringList list{"-hide_banner", "-nostdin", "-loglevel", "error", "-y"};
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    list << QString::fromStdString(output.string());
    return runMaker("ffmpeg", list, output, name);
}

Arguments lavfiInput(const std::string& graph) { return {"-f", "lavfi", "-i", graph}; }

Arguments videoInput(const std::string& source, int width, int height, int rate, double seconds) {
    // The first option of a lavfi source follows "=", later ones ":". So "testsrc2" becomes
    // "testsrc2=size=..." and "color=c=red" becomes "color=c=red:size=...".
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
    // Equal limits alone aren't enough: the zero threshold stops scene changes from adding
    // keyframes in between.
    return {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
            "-g", interval, "-keyint_min", interval, "-sc_threshold", "0"};
}

Arguments aacOptions(int channels) { return {"-c:a", "aac", "-ac", std::to_string(channels), "-b:a", "96k"}; }

Arguments turnedForDisplay(const std::filesystem::path& source, int clockwiseDegrees) {
    // 90 gives 270 and 0 gives 0; the second +360 and % 360 bring inputs above 360 into range too,
    // so 450 also gives 270.
    const int counterClockwise = ((360 - clockwiseDegrees) % 360 + 360) % 360;
    return {"-i", source.string(), "-c", "copy", "-metadata:s:v:0", "rotate=" + std::to_string(counterClockwise)};
}

std::filesystem::path makeSpokenFile(const TempFolder& folder, const std::string& name, const std::string& text) {
    const std::filesystem::path output = folder / name;
    return runMaker("flite", {"-voice", "slt", "-t", QString::fromStdString(text), "-o", QString::fromStdString(output.string())},
                    output, name);
}

namespace {

// The stretches in the WAV file `name`; the spoken ones first in files named `partsName` + ".part" + their
// index + ".wav".
std::filesystem::path speechSound(const TempFolder& folder, const std::string& partsName, const std::string& name,
                                  const std::vector<SpeechPart>& parts) {
    Arguments inputs;
    // Counts ffmpeg inputs, not parts: a part adds none, one or two, its silence before its text.
    int count = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].silence > 0) {
            inputs = joined(inputs, lavfiInput("anullsrc=r=16000:cl=mono:d=" + number(parts[i].silence)));
            ++count;
        }
        if (!parts[i].text.empty()) {
            // Numbered by part, so a part of silence alone leaves a gap in the file names.
            const auto spoken = makeSpokenFile(folder, partsName + ".part" + std::to_string(i) + ".wav", parts[i].text);
            if (spoken.empty()) return {};
            inputs = joined(inputs, Arguments{"-i", spoken.string()});
            ++count;
        }
    }
    // A part with silence and text followed by one with text alone makes three inputs and the
    // graph "[0:a][1:a][2:a]concat=n=3:v=0:a=1[a]".
    std::string graph;
    for (int i = 0; i < count; ++i) graph += "[" + std::to_string(i) + ":a]";
    graph += "concat=n=" + std::to_string(count) + ":v=0:a=1[a]";
    return makeMediaFile(folder, name, joined(inputs, Arguments{"-filter_complex", graph, "-map", "[a]", "-ar", "16000",
                                                                "-ac", "1", "-c:a", "pcm_s16le"}));
}

}  // namespace

std::filesystem::path makeSpeechSound(const TempFolder& folder, const std::string& name,
                                      const std::vector<SpeechPart>& parts) {
    return speechSound(folder, name, name, parts);
}

std::filesystem::path makeSpeechMovie(const TempFolder& folder, const std::string& name,
                                      const std::vector<SpeechPart>& parts, bool picture) {
    const auto sound = speechSound(folder, name, name + ".sound.wav", parts);
    if (sound.empty()) return {};
    // The sound has to stay the first input: the maps below take sound from input 0 and the
    // picture from input 1.
    Arguments movie{"-i", sound.string()};
    if (picture)
        movie = joined(movie, lavfiInput("testsrc=size=160x120:rate=10"), Arguments{"-map", "1:v", "-map", "0:a"},
                       h264Options(10));
    // The test picture has no duration of its own and would run on for ever; -shortest ends it
    // with the sound.
    return makeMediaFile(folder, name, joined(movie, Arguments{"-c:a", "aac", "-b:a", "64k", "-shortest"}));
}

// Looks up by name alone, so different arguments for a name already made are ignored. A failure is
// stored as an empty path and not tried again. The returned reference stays valid as more fixtures
// are added, since map entries don't move.
const std::filesystem::path& MediaFixtures::get(const std::string& name, const Arguments& arguments) {
    auto found = made_.find(name);
    if (found == made_.end())
        found = made_.emplace(name, makeMediaFile(folder_, name, arguments)).first;
    return found->second;
}

}  // namespace lumivane::testsupport
