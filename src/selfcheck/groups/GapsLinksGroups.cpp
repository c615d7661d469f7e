/*
 * Lays out small projects in memory, applies gap, paste and overwrite edits to them and compares
 * the clips' starts, ids and links with the expected ones. Gaps and overwrites are run directly on
 * project values, while the paste needs an editor with a selection and a playhead. Each
 * measurement is worked out without the run, which only receives the finished line and verdict.
 * Clips are found by id where an edit should keep them and by start time where it should create
 * them.
 */
#include "selfcheck/groups/GapsLinksGroups.h"

#include <set>

#include "editor/EditorModel.h"
#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

using ReportText::of;
using ReportText::verdict;

Clip linkedClip(ClipKind kind, const Uuid& track, double start, double duration, std::optional<Uuid> link) {
    // No asset is given, so the checks need no media file.
    Clip c = selfTestClip(kind, track, std::nullopt, start, duration);
    c.linkID = link;
    return c;
}

bool startsAt(const Project& project, const Uuid& id, double t) {
    const Clip* found = clip(project, id);
    // A clip that is gone counts as not being there; the exact comparison suits the whole-second
    // times used here.
    return found && found->start == t;
}

}  // namespace

bool isNewLinkedPair(const std::vector<Clip>& atTen, const Clip& v, const Clip& a, const Uuid& l) {
    if (atTen.size() != 2) return false;
    const auto links = clipLinkIDs(atTen);
    // Clips without a link count as a value too: two unlinked clips also give a single distinct
    // entry, hence the separate test that the link is present.
    const std::set<std::optional<Uuid>> distinct(links.begin(), links.end());
    if (distinct.size() != 1 || !links.front() || *links.front() == l) return false;
    for (const Clip& c : atTen)
        if (c.id == v.id || c.id == a.id) return false;
    return true;
}

GapsPasteResult measureGapsPaste() {
    Project g;
    const Uuid v1 = g.videoTracks[0].id;
    const Uuid a1 = g.audioTracks[0].id;
    const Uuid l = Uuid::random();
    const Clip s1 = linkedClip(ClipKind::solid, v1, 0, 2, std::nullopt);
    const Clip v = linkedClip(ClipKind::video, v1, 3, 2, l);
    const Clip s2 = linkedClip(ClipKind::solid, v1, 6, 1, std::nullopt);
    const Clip a = linkedClip(ClipKind::audio, a1, 3, 2, l);
    g.clips.assign({s1, v, s2, a});

    GapsPasteResult r;
    const auto span = gapAt(g, v1, 2.5);
    // Each edit works on its own copy, so closing one gap doesn't affect the check that closes all
    // of them.
    Project g1 = g;
    // Moves what starts from 3 s on left by 1 s: V goes from 3 to 2 and S2 from 6 to 5, keeping
    // the second gap. A lies on another track and must follow through its link.
    closeGap(g1, v1, 3.0, 1.0);
    r.gap = span && span->lower == 2.0 && span->upper == 3.0 && startsAt(g1, v.id, 2.0) && startsAt(g1, a.id, 2.0) &&
            startsAt(g1, s2.id, 5.0);
    Project g2 = g;
    closeAllGaps(g2, v1);
    // The two 1 s gaps add up: V moves by 1 s to 2, S2 by 2 s to 4, directly after V's end.
    r.all = startsAt(g2, v.id, 2.0) && startsAt(g2, s2.id, 4.0);

    auto editor = makeSelfTestEditor();
    editor->load(g, std::nullopt, false);
    // Only V is selected, so a pasted sound can come only through the link. The copy is made
    // before the playhead moves to 10 s, where the paste should land.
    editor->select({v.id});
    editor->copyClips();
    editor->seek(10.0);
    editor->pasteClips();
    r.paste = isNewLinkedPair(clipsStartingAtTen(editor->project().clips), v, a, l);
    return r;
}

std::string gapsPasteLine(const GapsPasteResult& r) {
    return "GAPS+PASTE " + verdict(r.passes()) + " gap=" + of(r.gap) + " all=" + of(r.all) + " paste=" + of(r.paste);
}

void runGapsPasteGroup(SelfTestRun& run) {
    const GapsPasteResult result = measureGapsPaste();
    run.report(gapsPasteLine(result), result.passes());
}

bool isUnlinkedRightPart(const std::vector<Clip>& clips) {
    const auto right = videoClipAtFive(clips);
    // A missing right part fails too, so an overwrite that cuts nothing doesn't pass as unlinked.
    return right && !right->linkID;
}

OverwriteLinksResult measureOverwriteLinks() {
    const Uuid l1 = Uuid::random();
    const Uuid l2 = Uuid::random();
    Project o;
    const Uuid v1 = o.videoTracks[0].id;
    const Uuid a1 = o.audioTracks[0].id;
    const Clip bv = linkedClip(ClipKind::video, v1, 0, 10, l1);
    const Clip ba = linkedClip(ClipKind::audio, a1, 0, 10, l1);
    const Clip nv = linkedClip(ClipKind::video, v1, 3, 2, l2);
    const Clip na = linkedClip(ClipKind::audio, a1, 3, 2, l2);
    o.clips.assign({bv, ba, nv, na});
    // The new clips already overlap the long pair in the project; the overwrite should cut 0-10 s
    // into 0-3 and 5-10 s around them.
    overwrite(o, {nv.id, na.id});

    OverwriteLinksResult r;
    // The left parts are looked up by the original ids, so the check also needs the cut to leave
    // those ids on the left.
    const Clip* leftV = clip(o, bv.id);
    const Clip* leftA = clip(o, ba.id);
    r.left = leftV && leftV->linkID == l1 && leftA && leftA->linkID == l1;
    const Clips rights = clipsStartingAtFive(o.clips);
    if (rights.size() == 2) {
        const auto kinds = clipKinds(rights);
        const std::set<ClipKind> kindSet(kinds.begin(), kinds.end());
        // With two clips, a set of both kinds means one picture and one sound. Their link must
        // differ from L1, or the left and right parts would all form one group.
        r.right = kindSet == std::set<ClipKind>{ClipKind::video, ClipKind::audio} && rights[0].linkID &&
                  rights[0].linkID == rights[1].linkID && *rights[0].linkID != l1;
    }

    Project p;
    const Clip pv = linkedClip(ClipKind::video, p.videoTracks[0].id, 0, 10, l1);
    const Clip pa = linkedClip(ClipKind::audio, p.audioTracks[0].id, 0, 10, l1);
    // The title lies on the picture's track alone, so the sound is not cut and the picture's right
    // part has no sound part to be linked with.
    const Clip title = linkedClip(ClipKind::text, p.videoTracks[0].id, 3, 2, std::nullopt);
    p.clips.assign({pv, pa, title});
    overwrite(p, {title.id});
    r.pictureOnly = isUnlinkedRightPart(std::vector<Clip>(p.clips.begin(), p.clips.end()));
    return r;
}

std::string overwriteLinksLine(const OverwriteLinksResult& r) {
    return "OVERWRITE LINKS " + verdict(r.passes()) + " left=" + of(r.left) + " right=" + of(r.right) +
           " pictureOnly=" + of(r.pictureOnly);
}

void runOverwriteLinksGroup(SelfTestRun& run) {
    const OverwriteLinksResult result = measureOverwriteLinks();
    run.report(overwriteLinksLine(result), result.passes());
}

}  // namespace lumivane
