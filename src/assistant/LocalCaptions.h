#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "analysis/CaptionBlocks.h"
#include "analysis/Transcripts.h"
#include "assistant/LocalPointedOutcome.h"
#include "assistant/LocalTitle.h"
#include "assistant/MagicPointers.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"
#include "platform/dispatch/MainTask.h"

namespace lumivane {

class EditorModel;

// Turning captions on or off by rule ("add captions", "subtitle the interview", "turn off the
// captions"), and captioning a first cut once its show has played. Captions come from transcripts made
// in the background, so every road that adds captions first waits for the transcripts of the clips
// concerned (at most 60 s per sound file, one after another) and reads the project again afterwards.
//
// The readers and the planner are pure and take the plain text of the request (every @-mention written
// out in words); the planner changes nothing and hands back a plan of one "Captions" or "No captions"
// change. The waits and captionTheCut run on the main thread.

// The captions readers read the words around a quoted title, never the words inside it. A quote that
// only the caption word asks for ("caption it "Hello"") is a title and no captions request; beside a
// title word ("a title "Build Day" and captions") the words outside the quote still ask for captions.

// Asks for captions, or for their removal: a caption word and no fresh cut; a request to add them also
// needs an audio clip in the project.
bool isLocalCaptionsRequest(const QString& request, const Project& project,
                            CombinedWith combined = CombinedWith::nothing);
// Asks to take captions away: "remove", "delete", "turn off", "no caption", "hide caption" …
bool isRemoveCaptionsRequest(const QString& request);
// Says "caption" or "subtitle" without asking for a removal: a first cut asked for this way is captioned
// after its show.
bool asksForCaptions(const QString& request);

// The clips a captions request works on: the selected clips and their linked sound that can carry
// captions, else every speech clip of the project; never a clip on a locked track.
UuidSet localCaptionTargets(const Project& project, const std::vector<Uuid>& selected);

// The editor's transcript lookup: the asset's opened sound file in the store's memory or cache; it never
// starts work. Main thread.
TranscriptLookup editorTranscripts(EditorModel& editor, Transcripts& store = Transcripts::shared());

// Waits, clip after clip in project order, for the transcript of each target's sound file
// (Transcripts::ready with a limit of 60 s, which moves the file to the front of the queue); a file is
// waited for once however many clips use it. Ends when each has arrived, failed or timed out; what was
// heard is read afterwards through the lookup. `goOn`, when given, is asked after every wait and ends
// the waiting when it answers false. The editor and the store must outlive the task.
MainTask<void> awaitCaptionTranscripts(EditorModel& editor, Project project, UuidSet targets,
                                       Transcripts& store = Transcripts::shared(), std::function<bool()> goOn = {});

// The plan that takes the captions off (caption track, fixes and every captioned flag) or captions the
// targets, and the reply, which counts the caption blocks of the whole captioned project; a refusal is a
// sentence without a plan.
LocalPointed::Outcome runLocalCaptions(const QString& request, const MagicPointers& pointers, const Project& project,
                                       const TranscriptLookup& lookup);

// After the show of a first cut: waits for the transcripts of the cut's speech clips, captions them and
// says how many captions that made. The captions join the show's undo step, so that one Undo takes back
// the cut with its captions, when nothing was done or undone meanwhile; otherwise they are a step of
// their own. The editor and the store must outlive the task.
MainTask<std::string> captionTheCut(EditorModel& editor, Transcripts& store = Transcripts::shared());

}  // namespace lumivane
