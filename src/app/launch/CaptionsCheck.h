#pragma once

#include <QImage>

#include <optional>
#include <string>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "editor/launch/LaunchTask.h"
#include "model/CaptionTrack.h"

namespace lumivane {

class LaunchRoutine;

// The captions check of the switch chain (place 19): "--captions-test" file picture imports the file,
// puts it on the timeline at 0 (one undo step), captions the project's speech clips and, in a task of its
// own beside the chain, waits until caption blocks exist (every 250 ms, at most 120 s). It then writes
// one report, in one write:
//   "CAPTIONS clips=<captioned clips> blocks=<n> after <whole seconds>s"
//   "  %.2f-%.2f  <text>"                 one line per block
// With three blocks or more it changes two captions through the tool server's "set_captions" (the
// second block's middle to "We made Lumivane", the third block's start + 0.01 s emptied) and adds
//   "CAPTIONS edit via set_captions: ok" (or "failed" when the tool refused)
//   "  %.2f-%.2f  <text>"                 for the first four blocks after the edit
// The picture is one 1920 × 1080 PNG: the second block (else the first) at the middle of its second word
// (else of the block), over a plain grey-blue, written when the project has a caption track and a block.
// Nothing at all when the import adds nothing; the switch counts only with both values after it.
//
// Thread contract: main thread only.
LaunchTask captionsCheck(LaunchRoutine& routine);

// The block lines of the report: "  %.2f-%.2f  " and the block's text, one line each.
std::string captionBlockLines(const std::vector<CaptionBlock>& blocks);

// The caption frame of the block: 1920 × 1080, red 0.45, green 0.5, blue 0.55, with the block's caption
// line at the middle of its second word (of the block itself when it has one word) laid over it (source
// over) when a line covers that time.
QImage captionFrame(const CaptionBlock& block, const CaptionStyle& style);

}  // namespace lumivane
