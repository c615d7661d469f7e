#pragma once

#include <QString>

#include <optional>
#include <string>

#include "assistant/MagicPointers.h"
#include "model/MediaAsset.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// Two groups on captions; neither reads a file nor transcribes anything (captions are only turned on).
//
// LOCAL CAPTIONS: the on-device assistant's caption requests on a project value C (the 5 s video "Talk"
// with sound: its video clip CV and its linked sound CA), nothing selected:
// - reads: which typed requests are caption requests (an apostrophe in "Tobin's" opens no quote; a
//   quoted text or a new cut is not one);
// - notTitle: "add captions" asks for no title, a quoted caption text is a title;
// - add: "add captions" captions CA alone and makes the caption track;
// - remove: "remove the captions" on that result takes the caption track away.
//
// CAPTION UNDO: on an editor of its own loaded with the run's assets (B), adding a 2 s sound clip K and
// then captioning it as part of the same step is one undo step: both show, one undo gives exactly B, one
// redo gives both back.

// C and its two clips.
struct CaptionsFixture {
    Project project;
    Uuid videoClip;  // CV
    Uuid soundClip;  // CA
};
CaptionsFixture captionsFixture();

// The Local captions plan for the request (nothing transcribed) applied to a copy of its base; none when
// the planner refuses.
std::optional<Project> applyLocalCaptionsRequest(const QString& request, const Project& project,
                                                 const MagicPointers& pointers);
// "remove the captions" on the project; none without a project.
std::optional<Project> localRemoveCaptions(const std::optional<Project>& project, const MagicPointers& pointers);
// The project has a caption track and its captioned clips are exactly that one.
bool captionsCoverOnlyClip(const Project& project, const Uuid& clipID);
// The project has no caption track; none without a project.
std::optional<bool> hasNoCaptionTrack(const std::optional<Project>& project);

struct LocalCaptionsMeasurements {
    bool reads = false;
    bool notTitle = false;
    bool add = false;
    bool remove = false;
};

LocalCaptionsMeasurements measureLocalCaptions(const CaptionsFixture& fixture);

bool localCaptionsPass(const LocalCaptionsMeasurements& measured);
// "LOCAL CAPTIONS OK reads=true notTitle=true add=true remove=true".
std::string localCaptionsLine(const LocalCaptionsMeasurements& measured);

// Writes the line and records the result.
void runLocalCaptionsGroup(SelfTestRun& run);

struct CaptionUndoMeasurements {
    bool both = false;
    bool oneUndo = false;
    bool redo = false;
};

// The group's steps on `m`, a new editor: loads a default project holding the assets, then K (a 2 s audio
// clip of `video` from 0 on the first audio track) committed, its captions committed into the same step,
// one undo, one redo. Main thread.
CaptionUndoMeasurements measureCaptionUndo(EditorModel& m, const SharedList<MediaAsset>& assets,
                                           const std::optional<MediaAsset>& video);

bool captionUndoPasses(const CaptionUndoMeasurements& measured);
// "CAPTION UNDO OK both=true oneUndo=true redo=true".
std::string captionUndoLine(const CaptionUndoMeasurements& measured);

// Makes the editor, writes the line and records the result. Main thread.
void runCaptionUndoGroup(SelfTestRun& run);

}  // namespace lumivane
