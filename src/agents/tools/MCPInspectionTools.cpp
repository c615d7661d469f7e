#include "agents/tools/MCPInspectionTools.h"

#include <functional>
#include <memory>

#include "analysis/Transcripts.h"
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

}  // namespace

nlohmann::json MCPInspectionTools::sentencesJSON(const std::vector<Transcript::Word>& words) {
    auto out = nlohmann::json::array();
    for (const auto& line : sentenceLines(words, 0.8))
        out.push_back({{"start", Frame::threeDecimals(line.start)}, {"end", Frame::threeDecimals(line.end)}, {"text", line.text}});
    return out;
}

nlohmann::json MCPInspectionTools::pausesJSON(const std::vector<Transcript::Word>& words, double duration) {
    auto out = nlohmann::json::array();
    const auto add = [&](double start, double end) {
        out.push_back({{"start", Frame::threeDecimals(start)}, {"end", Frame::threeDecimals(end)}});
    };
    double previous = 0;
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
                             {"duration", Frame::threeDecimals(asset.duration)}};
    if (transcript->words.empty()) {
        answer["status"] = "no_speech";
        answer["note"] = kNobodyTalks;
        co_return Frame::jsonContent(answer);
    }
    answer["status"] = "ready";
    answer["language"] = transcript->language;
    answer["times"] = kTimes;
    answer["sentences"] = sentencesJSON(transcript->words);
    answer["pauses"] = pausesJSON(transcript->words, asset.duration);
    if (withWords) {
        auto words = nlohmann::json::array();
        for (const auto& word : transcript->words)
            words.push_back({Frame::threeDecimals(word.start), Frame::threeDecimals(word.end), word.text});
        answer["words"] = words;
    }
    co_return Frame::jsonContent(answer);
}

}  // namespace lumivane
