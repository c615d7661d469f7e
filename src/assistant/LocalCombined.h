#pragma once

#include <vector>

#include <QString>

#include "analysis/Transcripts.h"
#include "assistant/LocalPointedOutcome.h"
#include "assistant/MagicPointers.h"
#include "model/Project.h"
#include "platform/dispatch/MainTask.h"

namespace lumivane {

class EditorModel;
class MagicState;

// One request asking for several rule-based edits at once ("add two more clips, put a title on and
// caption it"). The parts are carried out one after another on a working copy of the project, each
// seeing what the earlier ones did, and the show is handed one plan holding all their edits with one
// reply made of the parts' replies.
namespace LocalCombined {

// In the order the parts are carried out, whatever order the request names them in.
enum class Part { add, title, captions };

}  // namespace LocalCombined

// The parts the request (its plain text) asks for: add, title and captions, each when its own reader
// accepts the request for the project. Pure.
std::vector<LocalCombined::Part> localCombinedParts(const QString& request, const Project& project);

// Carries the parts out in order, each on the working copy with the earlier parts' edits applied: add
// (which alone reads the mention text), title (at the pointers' playhead) and captions, which first
// waits for the transcripts of its targets, with the state's status "Listening" when a state is given,
// unless it is a removal. A part that refuses adds its sentence and no edits. The plan starts from the
// editor's project: read at the start and, when it changed during the captions wait, read again and the
// earlier parts planned afresh on it, so that nothing done meanwhile is lost. No plan when no part made
// one. Changes nothing in the editor. The editor, the state and the store must outlive the task.
MainTask<LocalPointed::Outcome> runLocalCombined(std::vector<LocalCombined::Part> parts, QString plainText,
                                                 QString mentionText, MagicPointers pointers, EditorModel& editor,
                                                 MagicState* state = nullptr,
                                                 Transcripts& store = Transcripts::shared());

}  // namespace lumivane
