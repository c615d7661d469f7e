#pragma once

#include <memory>

namespace lumivane {

struct DraftHandOver;
class MCPDraft;
class SelfTestRun;

// The tool calls of the MAGIC DRAFT group: a fresh editor with the run's videos, a draft opened on a
// second reading of its project (before the gate is tested), and seventeen editing calls made inside that
// draft, handed to the group's check through the run. Without a video with sound of at least 4 s the group
// writes "MAGIC DRAFT FAIL no video with sound", fails, closes the draft and hands nothing over.
// Main thread.
void runMagicDraftCalls(SelfTestRun& run);
// The same, giving the draft it opened (closed on the failure path).
std::shared_ptr<MCPDraft> makeMagicDraftCalls(SelfTestRun& run);

// The seventeen calls, one after another, inside the hand-over's draft through its editor: three clips of
// the sound asset, a trim, a grade, a title, a transition, a move taken back by the draft's undo, a sound
// level, a speed and a speed ramp, a portrait frame, two ripple deletes, a save the draft refuses and a
// frame. Fills the three clip ids and the four outcomes the check reads; every other answer is dropped.
void callToolsInDraft(DraftHandOver& handOver);

}  // namespace lumivane
