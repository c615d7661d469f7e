#include "assistant/LocalCombined.h"

#include <algorithm>
#include <string>

#include "assistant/LocalAdd.h"
#include "assistant/LocalCaptions.h"
#include "assistant/LocalTitle.h"
#include "assistant/MagicState.h"
#include "editor/EditorModel.h"

namespace lumivane {

namespace {

using LocalCombined::Part;

// A run so far: the project its plan starts from, that project with the edits made so far applied, the
// edits in order and the parts' replies in order.
struct Working {
    Project base;
    Project project;
    std::vector<MagicEdit> edits;
    std::vector<std::string> replies;

    explicit Working(const Project& from) : base(from), project(from) {}

    void take(LocalPointed::Outcome outcome) {
        replies.push_back(std::move(outcome.said));
        if (!outcome.plan) return;
        for (const MagicTask& task : outcome.plan->tasks) {
            task.edit.apply(project, 1);
            edits.push_back(task.edit);
        }
    }
};

// What one run reads of its request, besides the project.
struct Request {
    QString plainText;
    QString mentionText;
    MagicPointers pointers;
};

// Plans one part on the working project; captions read what has been heard so far through the lookup.
void plan(Working& w, Part part, const Request& r, const TranscriptLookup& heard) {
    switch (part) {
    case Part::add: return w.take(runLocalAdd(r.plainText, r.mentionText, r.pointers, w.project));
    case Part::title: return w.take(runLocalTitle(r.plainText, w.project, r.pointers.playhead));
    case Part::captions: return w.take(runLocalCaptions(r.plainText, r.pointers, w.project, heard));
    }
}

}  // namespace

std::vector<LocalCombined::Part> localCombinedParts(const QString& request, const Project& project) {
    std::vector<Part> parts;
    const bool adds = isLocalAddRequest(request, project);
    if (adds) parts.push_back(Part::add);
    // "Add two more clips, put a title on and caption it": the clips come from the library, the title
    // and the captions go on the edit they lengthen.
    const CombinedWith combined = adds ? CombinedWith::add : CombinedWith::nothing;
    if (isLocalTitleRequest(request, project, combined)) parts.push_back(Part::title);
    if (isLocalCaptionsRequest(request, project, combined)) parts.push_back(Part::captions);
    return parts;
}

MainTask<LocalPointed::Outcome> runLocalCombined(std::vector<LocalCombined::Part> parts, QString plainText,
                                                 QString mentionText, MagicPointers pointers, EditorModel& editor,
                                                 MagicState* state, Transcripts& store) {
    const Request request{std::move(plainText), std::move(mentionText), std::move(pointers)};
    const TranscriptLookup heard = editorTranscripts(editor, store);
    Working w(editor.project());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] == Part::captions && !isRemoveCaptionsRequest(request.plainText)) {
            if (state) state->setStatus(QStringLiteral("Listening"));
            co_await awaitCaptionTranscripts(editor, w.project, localCaptionTargets(w.project, request.pointers.selected),
                                             store);
            // A plan from the project as it was would undo whatever was done during the wait.
            if (!(editor.project() == w.base)) {
                w = Working(editor.project());
                for (std::size_t j = 0; j < i; ++j) plan(w, parts[j], request, heard);
            }
        }
        plan(w, parts[i], request, heard);
    }

    std::string said;
    for (std::size_t k = 0; k < w.replies.size(); ++k) said += (k == 0 ? "" : " ") + w.replies[k];
    if (w.edits.empty()) co_return LocalPointed::Outcome{std::nullopt, std::move(said)};
    co_return LocalPointed::Outcome{MagicPlan::schedule(w.base, w.edits), std::move(said)};
}

}  // namespace lumivane
