#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/EditorModel.h"
#include "model/MagicEdit.h"
#include "model/MagicPlan.h"
#include "model/MediaAsset.h"
#include "model/Project.h"

namespace lumivane {

// A private copy of the project on which one outside agent works during one assistant run. Tool calls
// that name the draft's token change the copy, never the live project; each change is kept as a step
// of edits, so the agent can undo and redo inside the draft and the run's edits can be played over the
// live editor when it ends.
//
// A process-wide registry maps each open draft's token to the draft; the registry, the agent session
// and a running tool call share the one object. Nothing is written to disk.
//
//   project == base with every edit of every step applied in order, at full progress
//   record pushes a step (never an empty one) and empties `undone`; undo and redo move whole steps
//
// Thread contract: main thread only, except isOpen(), which the listener thread asks.
class MCPDraft {
public:
    using Step = std::vector<MagicEdit>;

    // Makes a token, keeps the project as base and current project, and registers the draft.
    static std::shared_ptr<MCPDraft> open(const Project& project, EditorModel* model = nullptr);
    // The open draft with that token, or none for an unknown or closed token.
    static std::shared_ptr<MCPDraft> find(std::string_view token);
    // Whether a draft with that token is open. Any thread.
    static bool isOpen(std::string_view token);

    // Removes the draft's token from the registry; holders keep reading the fields.
    void close();

    const std::string& token() const { return token_; }
    const Project& base() const { return base_; }
    const Project& project() const { return project_; }
    const std::vector<Step>& steps() const { return steps_; }
    const std::vector<Step>& undone() const { return undone_; }
    EditorModel* model() const { return model_.data(); }
    std::int64_t calls() const { return calls_; }
    const std::optional<std::string>& lastTool() const { return lastTool_; }

    // The draft's own playhead, in seconds.
    double playhead = 0;

    void noteCall(std::string tool);
    void record(const Step& edits);
    bool canUndo() const { return !steps_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    void undo();
    void redo();
    void rebuild();
    std::vector<MagicEdit> allEdits() const;
    // Adds a media asset to base and project so that it survives undo and redo; nothing when the project
    // already holds an asset with its id.
    void addAsset(const MediaAsset& asset);

    MCPDraft(std::string token, const Project& project, EditorModel* model);

    // The show of a finished draft: the agent's edits replaced by the net difference between the base
    // and their result (removals, a "Sequence" change, one motion per moved or trimmed group, one
    // placement per group of new clips, then per-clip tweaks), scheduled when that list replays to
    // exactly the same project, else the agent's own list scheduled. Pure.
    static MagicPlan planShow(const Project& base, const std::vector<MagicEdit>& edits);
    // The clips sorted by start, then by row from the top of the timeline, gathered into link groups.
    static std::vector<std::vector<Clip>> linkGroups(const std::vector<Clip>& clips, const Project& project);
    // The edits that take a clip from its value `from` to `to`: gain, fades, grade, incoming transition
    // and title text.
    static std::vector<MagicEdit> clipTweaks(const Clip& from, const Clip& to);
    // The clip after the edits, applied to it alone in a new project (the clip itself when they remove it).
    static Clip applyToClip(const Clip& clip, const std::vector<MagicEdit>& edits);

private:
    const std::string token_;
    Project base_;
    Project project_;
    std::vector<Step> steps_;
    std::vector<Step> undone_;
    QPointer<EditorModel> model_;
    std::int64_t calls_ = 0;
    std::optional<std::string> lastTool_;
};

}  // namespace lumivane
