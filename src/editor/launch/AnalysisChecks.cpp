#include "editor/launch/AnalysisChecks.h"

#include <functional>
#include <utility>

#include "analysis/SceneTagStore.h"
#include "analysis/Transcripts.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/LaunchRoutine.h"
#include "media/MediaRuntime.h"
#include "platform/av/MediaFile.h"
#include "platform/speech/SpeechRecognizer.h"

namespace lumivane {

namespace {

// The length the labelling is given when the file's own can't be read.
constexpr double unreadableLength = 5.0;

}  // namespace

std::string scenesReport(const std::optional<SceneTags>& kept, const std::string& all) {
    std::string text = "SCENES kept: ";
    if (!kept) {
        text += "-";
    } else {
        for (std::size_t i = 0; i < kept->tags.size(); ++i) {
            const SceneTags::Tag& tag = kept->tags[i];
            text += (i ? ", " : "") + tag.name + " " + shortestDecimal(tag.confidence);
        }
    }
    return text + "\nSCENES all: " + all + "\n";
}

std::string transcribeReport(double seconds, const std::optional<Transcript>& transcript) {
    std::string text = reportText("TRANSCRIBE %.1fs [", seconds);
    if (!transcript) return text + "-] nil\n";
    text += transcript->language + "] ";
    for (std::size_t i = 0; i < transcript->words.size(); ++i) {
        const Transcript::Word& word = transcript->words[i];
        text += (i ? " | " : "") + reportText("%.2f-%.2f ", word.start, word.end) + word.text;
    }
    return text + "\n";
}

LaunchTask scenesCheck(LaunchRoutine& routine) {
    const auto file = routine.arguments().path("--scenes");
    if (!file) co_return;
    struct Labels {
        std::optional<SceneTags> kept;
        std::string all;
    };
    const SceneTagStore::Labeller labeller = routine.sceneTags().labeller();
    const std::function<Labels()> label = [path = file->string(), labeller] {
        const auto probed = av::probeMediaFile(path);
        const double length = probed ? probed->duration() : unreadableLength;
        // Its content as an asset of it records it: the pictures looked at lie there.
        const std::optional<OpenedMedia> opened = openMedia(path);
        Labels found;
        found.kept = SceneTagStore::tagVideo(path, opened ? contentOf(*opened) : SourceBounds{0, length}, labeller);
        found.all = SceneTagStore::labelSummary(path, length, *labeller.classifier);
        return found;
    };
    // Awaited as a named object: no temporary of the await expression outlives a suspension.
    auto labelling = routine.background<Labels>(label);
    const Labels labels = co_await labelling;
    routine.report(scenesReport(labels.kept, labels.all));
}

LaunchTask transcribeCheck(LaunchRoutine& routine) {
    const auto file = routine.arguments().path("--transcribe");
    if (!file) co_return;
    const double start = routine.clock();
    std::optional<Transcript> transcript;
    Transcripts& store = routine.transcripts();
    if (store.available()) {
        const std::function<std::optional<Transcript>()> transcribe = [path = file->string(),
                                                                         recognizer = store.recognizer()] {
            auto heard = Transcripts::transcribe(path, *recognizer);
            // A file without sound comes back with no language and no words: it has nothing to transcribe,
            // and says so like a file that can't be transcribed.
            if (!heard || heard->language.empty()) return std::optional<Transcript>();
            return std::optional<Transcript>(std::move(*heard));
        };
        auto transcribing = routine.background<std::optional<Transcript>>(transcribe);
        transcript = co_await transcribing;
    }
    routine.report(transcribeReport(routine.clock() - start, transcript));
}

}  // namespace lumivane
