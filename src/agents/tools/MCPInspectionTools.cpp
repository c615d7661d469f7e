#include "agents/tools/MCPInspectionTools.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

#include "analysis/Transcripts.h"
#include "assistant/AutoPlanner.h"
#include "platform/dispatch/DispatchQueue.h"
#include "editor/EditorModel.h"
#include "media/MediaStore.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;
using Heard = std::shared_ptr<const Transcript>;

// (Kept out of the co_return expressions, where GCC 12 trips over string literals.)
const std::string kNoSpeechModel = "Hearing speech needs the English speech model on this computer.";
const std::string kNobodyTalks = "Nobody talks in it (or only music or noise).";
const std::string kTimes = "Seconds in the file. A clip plays the file from its source_start.";

nlohmann::json status(const MediaAsset& asset, const char* state, const std::string& note) {
    return {{"asset_id", asset.id.string()}, {"status", state}, {"note", note}};
}

std::shared_ptr<DispatchQueue> analysisQueue() {
    static auto queue = DispatchQueue::concurrent("lumivane.agent-analysis", 2);
    return queue;
}

constexpr double secondsFrom1970To2001 = 978307200.0;

// Why a sound file has no music analysis: too short to analyse (its length read to within a container's
// padding), else unreadable.
std::string noMusicAnalysis(const MediaAsset& asset) {
    constexpr double padding = 0.05;
    const double length = asset.contentLength();
    if (!(length > MusicAnalysis::shortestSeconds + padding)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      " is too short for its beats to be found: it lasts %.1f seconds, and more than %g seconds are "
                      "needed.",
                      std::max(0.0, length), MusicAnalysis::shortestSeconds);
        return asset.name + text;
    }
    return "Couldn't read the sound in " + asset.name + ".";
}

}  // namespace

nlohmann::json MCPInspectionTools::musicJSON(const MusicAnalysis& analysis) {
    auto bars = nlohmann::json::array();
    for (std::size_t i = 0; i < analysis.beats.size() && bars.size() < 80; ++i) {
        const long long offset = static_cast<long long>(i) - analysis.barPhase;
        if (offset % 4 == 0) bars.push_back(Frame::threeDecimals(analysis.beats[i]));
    }
    return {{"bpm", Frame::threeDecimals(analysis.bpm)},
            {"beat_length", Frame::threeDecimals(analysis.bpm > 0 ? 60 / analysis.bpm : 0)},
            {"beat_count", analysis.beats.size()},
            {"first_beat", Frame::threeDecimals(analysis.beats.empty() ? 0 : analysis.beats.front())},
            {"bar_starts", bars}};
}

nlohmann::json MCPInspectionTools::pictureJSON(const ClipAnalysis& analysis, const MediaAsset& asset,
                                               double momentLength) {
    const SourceBounds content = AutoPlanner::analysedContent(asset, analysis);
    // The moments and the scale they are scored on come from the samples of the content alone.
    std::vector<ClipAnalysis::Sample> inside;
    std::copy_if(analysis.samples.begin(), analysis.samples.end(), std::back_inserter(inside),
                 [&](const ClipAnalysis::Sample& s) { return s.time >= content.first; });
    const auto scorer = AutoPlanner::makeScorer(inside);
    auto moments = nlohmann::json::array();
    for (const auto& m : AutoPlanner::bestMoments(analysis, 5, scorer, sourceBounds(asset, false), momentLength))
        moments.push_back({{"start", Frame::threeDecimals(m.start)},
                           {"end", Frame::threeDecimals(m.end)},
                           {"score", Frame::threeDecimals(m.score)},
                           {"faces", m.faces}});
    double luma = 0;
    bool faces = false, utility = false;
    for (const auto& s : inside) {
        luma += s.luma;
        faces = faces || s.faces > 0;
        utility = utility || s.utility == true;
    }
    nlohmann::json answer = {{"duration", Frame::threeDecimals(content.length())},
                             {"best_moments", moments},
                             {"average_brightness", Frame::threeDecimals(luma / std::max<double>(1, inside.size()))},
                             {"has_faces", faces}};
    if (analysis.created) {
        const auto filmed = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(*analysis.created + secondsFrom1970To2001))).toUTC();
        answer["filmed"] = filmed.toString(Qt::ISODate).toStdString();
    }
    if (utility) answer["looks_like_a_screenshot_or_document"] = true;
    return answer;
}

Task<MCPToolOutcome> MCPInspectionTools::analyzeMedia(MCPToolContext context, const MCPToolSeams* seams) {
    Result<MediaAsset> read = Frame::attempt([&] { return Frame::assetArgument(context.arguments(), context.project); });
    if (!read) co_return read.error();
    const MediaAsset asset = read.value();
    const std::string path = asset.playablePath.value_or(asset.path);
    if (asset.kind == MediaKind::audio) {
        auto load = seams->loadMusic ? seams->loadMusic : [](const std::string& p) { return MusicAnalysis::load(p); };
        std::function<void(std::function<void(std::optional<MusicAnalysis>)>)> start =
            [load, path](std::function<void(std::optional<MusicAnalysis>)> done) {
                analysisQueue()->async([load, path, done = std::move(done)] { done(load(path)); });
            };
        const std::optional<MusicAnalysis> music = co_await awaitCompletion<std::optional<MusicAnalysis>>(start);
        if (!music) co_return makeError(ErrorKind::failed, noMusicAnalysis(asset));
        co_return Frame::jsonContent(musicJSON(*music));
    }
    Result<std::optional<double>> asked = Frame::attempt([&] { return Frame::timeArgument(context.arguments(), "moment_length"); });
    if (!asked) co_return asked.error();
    const double momentLength = asked.value().value_or(2);
    auto load = seams->loadClip ? seams->loadClip : [](const std::string& p, MediaKind k) { return ClipAnalysis::load(p, k); };
    const MediaKind kind = asset.kind;
    std::function<void(std::function<void(std::optional<ClipAnalysis>)>)> start =
        [load, path, kind](std::function<void(std::optional<ClipAnalysis>)> done) {
            analysisQueue()->async([load, path, kind, done = std::move(done)] { done(load(path, kind)); });
        };
    const std::optional<ClipAnalysis> clip = co_await awaitCompletion<std::optional<ClipAnalysis>>(start);
    if (!clip) co_return makeError(ErrorKind::failed, "Couldn't look at " + asset.name + ".");
    co_return Frame::jsonContent(pictureJSON(*clip, asset, momentLength));
}

nlohmann::json MCPInspectionTools::sentencesJSON(const std::vector<Transcript::Word>& words) {
    auto out = nlohmann::json::array();
    for (const auto& line : sentenceLines(words, 0.8))
        out.push_back({{"start", Frame::threeDecimals(line.start)}, {"end", Frame::threeDecimals(line.end)}, {"text", line.text}});
    return out;
}

nlohmann::json MCPInspectionTools::pausesJSON(const std::vector<Transcript::Word>& words, const MediaAsset& asset) {
    auto out = nlohmann::json::array();
    const auto add = [&](double start, double end) {
        out.push_back({{"start", Frame::threeDecimals(start)}, {"end", Frame::threeDecimals(end)}});
    };
    const double duration = asset.endSecond;
    double previous = asset.firstSecond();
    for (const auto& span : mergeTimeRanges(words, 0.45)) {
        if (span.start - previous >= 0.5) add(previous, span.start);
        previous = span.end;
    }
    if (duration - previous >= 0.5) add(previous, duration);
    return out;
}

Task<MCPToolOutcome> MCPInspectionTools::getTranscript(MCPToolContext context, const MCPToolSeams* seams) {
    Result<MediaAsset> read = Frame::attempt([&] { return Frame::assetArgument(context.arguments(), context.project); });
    if (!read) co_return read.error();
    const MediaAsset asset = read.value();
    const bool withWords = Frame::boolArgument(context.arguments(), "words") == true;

    const std::optional<std::string> sound =
        asset.kind == MediaKind::image ? std::nullopt : context.model().media().audioURL(asset.id);
    if (!sound) {
        const nlohmann::json answer = status(asset, "no_sound", asset.name + " has no sound.");
        co_return Frame::jsonContent(answer);
    }
    Transcripts& store = seams->transcripts ? *seams->transcripts : Transcripts::shared();
    if (!store.available()) {
        const nlohmann::json answer = status(asset, "unavailable", kNoSpeechModel);
        co_return Frame::jsonContent(answer);
    }
    QPointer<Transcripts> alive(&store);
    const double limit = seams->transcriptWait;
    std::function<void(std::function<void(Heard)>)> wait = [alive, path = *sound, limit](std::function<void(Heard)> done) {
        if (!alive) return done(nullptr);
        alive->ready(path, limit, std::move(done));
    };
    const Heard transcript = co_await awaitCompletion<Heard>(wait);
    if (!transcript) {
        const nlohmann::json answer = status(asset, "failed", "Couldn't hear what's said in " + asset.name + ".");
        co_return Frame::jsonContent(answer);
    }
    nlohmann::json answer = {{"asset_id", asset.id.string()},
                             {"name", asset.name},
                             {"duration", Frame::threeDecimals(asset.contentLength())}};
    if (transcript->words.empty()) {
        answer["status"] = "no_speech";
        answer["note"] = kNobodyTalks;
        co_return Frame::jsonContent(answer);
    }
    answer["status"] = "ready";
    answer["language"] = transcript->language;
    answer["times"] = kTimes;
    answer["sentences"] = sentencesJSON(transcript->words);
    answer["pauses"] = pausesJSON(transcript->words, asset);
    if (withWords) {
        auto words = nlohmann::json::array();
        for (const auto& word : transcript->words)
            words.push_back({Frame::threeDecimals(word.start), Frame::threeDecimals(word.end), word.text});
        answer["words"] = words;
    }
    co_return Frame::jsonContent(answer);
}

}  // namespace lumivane
