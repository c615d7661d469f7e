#pragma once

#include <string>
#include <vector>

#include "model/Clip.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// Two groups of the media-and-audio checks on small made-up projects: finding and closing gaps and pasting
// a clip with its linked partner (GAPS+PASTE), and cutting linked clips that other clips are placed over
// (OVERWRITE LINKS). Each prints one line.

// GAPS+PASTE on G: V1 S1 solid 0–2, V video 3–5 (link L), S2 solid 6–7; A1 A audio 3–5 (link L).
struct GapsPasteResult {
    bool gap = false;    // the gap 2–3 s found; closing it by 1 s moves V, A and S2 left
    bool all = false;    // closing every gap of V1 puts V at 2 s and S2 at 4 s
    bool paste = false;  // V copied and pasted at 10 s on a fresh editor: a new linked pair

    bool passes() const { return gap && all && paste; }
};
// The clips starting at 10 s after the paste are a new pair: exactly two, neither the copied V nor A, and
// sharing one link that is present and is not L.
bool isNewLinkedPair(const std::vector<Clip>& atTen, const Clip& v, const Clip& a, const Uuid& l);
GapsPasteResult measureGapsPaste();  // main thread
std::string gapsPasteLine(const GapsPasteResult& result);
void runGapsPasteGroup(SelfTestRun& run);

// OVERWRITE LINKS: a linked pair BV/BA 0–10 s (link L1) overwritten by a linked pair at 3–5 s, and a copy
// of BV/BA overwritten by a title at 3–5 s.
struct OverwriteLinksResult {
    bool left = false;         // both left parts keep L1
    bool right = false;        // the right parts 5–10 s are a picture and a sound sharing a new link
    bool pictureOnly = false;  // the title cuts only the picture: its right part exists and has no link

    bool passes() const { return left && right && pictureOnly; }
};
// After the title's overwrite: a video clip starts at exactly 5 s, and it carries no link.
bool isUnlinkedRightPart(const std::vector<Clip>& clips);
OverwriteLinksResult measureOverwriteLinks();
std::string overwriteLinksLine(const OverwriteLinksResult& result);
void runOverwriteLinksGroup(SelfTestRun& run);

}  // namespace lumivane
