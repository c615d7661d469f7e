// TimelineCanvas: pointer gestures. The press decides the gesture (`drag`), every drag event and autoscroll
// tick runs one step of it, and the release turns it into at most one undo step. Moves and trims change
// nothing while the button is held: their steps write ghost clips into `overrides`, which the release
// commits. Fade, gain, marker and range-edge drags change the project through a live edit that the
// release ends.
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "media/ScrubCache.h"
#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "model/MarkerEdits.h"
#include "model/TimeText.h"
#include "playback/PlaybackEngine.h"
#include "editor/SourcePreviewState.h"
#include "settings/ThemeStore.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/StickyTrim.h"
#include "timeline/TimelineMove.h"
#include "timeline/TimelineTextStyles.h"
#include "timeline/TimelineTrim.h"

namespace lumivane {

namespace {

constexpr double pendingMoveTravel = 3;  // points a pressed clip must travel before it moves
// A marker press that stays under this travel counts as a click, and its release opens the marker
// for editing.
constexpr double markerTravel = 3;
constexpr double playheadGrab = 6;
constexpr double rangeEdgeGrab = 5;
constexpr double bubbleLift = 22;
// Width of the strip at the left and right edge of the canvas where a drag scrolls the view. The
// cap below is in points per timer tick.
constexpr double autoscrollZone = 26;
constexpr double autoscrollCap = 34;

// Nearest frame boundary to `t`, in seconds: 1.03 at 25 fps is 25.75 frames, which rounds to 26
// and gives 1.04. `fps` must not be zero.
double onFrame(double t, double fps) { return std::round(t * fps) / fps; }

void editClip(Project& project, const Uuid& id, const std::function<void(Clip&)>& change) {
    project.clips.editWhere([&](const Clip& c) { return c.id == id; }, change);
}

std::vector<double> withPlayhead(std::vector<double> targets, double playhead) {
    targets.push_back(playhead);
    return targets;
}

}  // namespace

// --- Events ---------------------------------------------------------------------------------------------------

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    press(event->position(), event->modifiers(), 1);
}

// Qt gives a double click as press, release, double click, release: the double click is the second press.
void TimelineCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    press(event->position(), event->modifiers(), 2);
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    release(event->position());
}

// --- The press ---------------------------------------------------------------------------------------------------

std::optional<Uuid> TimelineCanvas::markerAt(double x) const {
    // A marker can be hit from 4 points left of its time to 12 points plus its name's width to the
    // right. At x 100 with a name 30 wide that is 96 to 142. Names can run over the next marker,
    // so the search goes backwards and the later marker in sorted order wins.
    const Project& project = model_.project();
    if (!project.markers) return std::nullopt;
    const SharedList<Marker> sorted = sortedMarkers(project);
    const std::vector<Marker> markers(sorted.begin(), sorted.end());
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const double mx = xForTime(it->time);
        if (x < mx - 4) continue;
        const double nameWidth =
            it->name.empty()
                ? 0
                : TimelineTextStyles::measure(TimelineTextStyles::markerName(), QString::fromStdString(it->name)).width();
        if (x <= mx + 12 + nameWidth) return it->id;
    }
    return std::nullopt;
}

// True is the in point, false the out point, and empty means neither, so callers must test the
// optional itself and not its value. Where both edges are in reach the in point wins.
std::optional<bool> TimelineCanvas::rangeEdgeAt(double x) const {
    const Project& project = model_.project();
    if (project.inPoint && std::abs(x - xForTime(*project.inPoint)) < rangeEdgeGrab) return true;
    if (project.outPoint && std::abs(x - xForTime(*project.outPoint)) < rangeEdgeGrab) return false;
    return std::nullopt;
}

// The order of the tests is the priority of the targets: ruler, caption lane, cut tool, clip,
// empty space. The ruler and the caption lane come before the tool test, so they respond the same
// way while the cut tool is active.
void TimelineCanvas::press(QPointF p, Qt::KeyboardModifiers modifiers, int clickCount) {
    model_.clearLibrarySelection();
    if (model_.skimTime) model_.skim(std::nullopt);
    setFocus(Qt::MouseFocusReason);
    // An autoscroll tick has no mouse event of its own and steps the drag from this point.
    lastDragPoint = p;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);

    if (p.y() < rulerHeight) {
        // The playhead comes first: within 6 points of it a press scrubs even if a marker or a
        // range edge lies there too.
        if (std::abs(p.x() - xForTime(model_.playhead)) <= playheadGrab) {
            drag = TimelineDrag::Scrub{};
            scrubStep(p.x());
        } else if (const auto marker = markerAt(p.x())) {
            drag = TimelineDrag::Marker{*marker, p.x(), false};
        } else if (const auto edge = rangeEdgeAt(p.x())) {
            drag = TimelineDrag::RangeEdge{*edge};
        } else {
            drag = TimelineDrag::Scrub{};
            scrubStep(p.x());
        }
        return;
    }
    if (layout.captionY) {
        // The lane's position is in content coordinates, so the pointer is converted to them
        // before the comparison. The lower bound belongs to the lane and the upper one does not.
        const double c = coordinates().contentY(p.y());
        if (c >= *layout.captionY && c < *layout.captionY + TimelineLayout::captionLaneDrawn) {
            pressCaptionLane(p, shift, clickCount);
            return;
        }
    }
    if (model_.tool() == Tool::cut) {
        // Recomputes the cut for the pressed point, so that the blade does not use a place left
        // from an earlier pointer position.
        updateHover(p);
        if (cutHover) {
            // Copied out so that the id and time hold even if the edit leads to a change of
            // `cutHover`.
            const CutHover cut = *cutHover;
            model_.bladeClip(cut.id, cut.time);
            cutHover.reset();
            setNeedsDisplay();
        }
        return;
    }
    if (const auto found = hit(p)) {
        pressClip(*found, p, shift, clickCount);
        return;
    }
    // Empty space (or a clip on a locked track, which the hit test leaves out).
    if (!shift) {
        model_.setSelection({});
        model_.clearCaptionSelection();
    }
    const TimelineViewState& view = model_.view();
    // The origin is kept in content coordinates so that the band stays anchored to the timeline
    // while the view scrolls: a press at x 50 with a scroll of 200 is stored as 250. The
    // selections stored with it are what the band adds to; without Shift they were cleared just
    // above.
    drag = TimelineDrag::Marquee{p + QPointF(view.scrollX(), view.scrollY()), model_.selection(),
                                 shift ? model_.captionSelection() : std::set<std::string>{}};
}

// The block's box in view coordinates, or empty if the layout has no caption lane. The width is at
// least 2 points so that a very short block can still be seen and hit: 0.01 s at 50 points per
// second would be 0.5 wide.
std::optional<QRectF> TimelineCanvas::captionBlockRect(const CaptionBlock& block) const {
    if (!layout.captionY) return std::nullopt;
    const TimelineCoordinates c = coordinates();
    return QRectF(c.xForTime(block.start), c.viewY(*layout.captionY), std::max(2.0, (block.end - block.start) * c.pps),
                  TimelineLayout::captionLaneDrawn);
}

void TimelineCanvas::pressCaptionLane(QPointF p, bool shift, int clickCount) {
    // The double click below returns without starting a gesture, so the old one is dropped first.
    // Otherwise later drag events would go on stepping it.
    drag = TimelineDrag{};
    const TimelineViewState& view = model_.view();
    const QPointF origin = p + QPointF(view.scrollX(), view.scrollY());
    const std::vector<CaptionBlock> blocks = model_.captionBlocks();
    // Goes backwards, so that where two blocks are in reach the later one in the list is taken.
    // The hit area is 2 points wider than the block on both sides.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const auto rect = captionBlockRect(*it);
        if (!rect || !rect->adjusted(-2, 0, 2, 0).contains(p)) continue;
        const std::string key = it->key();
        std::set<std::string> keys{key};
        if (shift) {
            keys = model_.captionSelection();
            // `erase` returns how many keys it removed, so zero means the block was not selected
            // and Shift adds it.
            if (!keys.erase(key)) keys.insert(key);
        }
        model_.selectCaptions(keys);
        if (clickCount == 2) {
            // A double click narrows the selection to this one block, whatever Shift did above.
            // The middle is used for the playhead because it lies away from both ends of the
            // block: 2 to 5 s gives 3.5 s.
            model_.selectCaptions({key});
            model_.seek((it->start + it->end) / 2);
            model_.setCaptionEditRequest(key);
            setNeedsDisplay();
            return;
        }
        drag = TimelineDrag::CaptionMarquee{origin, shift ? model_.captionSelection() : std::set<std::string>{}};
        setNeedsDisplay();
        return;
    }
    // Runs before the band is built, because the band takes the current selection as its base:
    // empty for a plain press, the existing blocks with Shift.
    if (!shift) model_.selectCaptions({});
    drag = TimelineDrag::CaptionMarquee{origin, model_.captionSelection()};
}

void TimelineCanvas::pressClip(const ClipHit& found, QPointF p, bool shift, int clickCount) {
    const Project& project = model_.project();
    const Clip& clip = found.clip;
    // The pressed clip with its linked clips, less those on locked tracks. Selecting by this group
    // keeps linked clips together.
    const UuidSet group = unlockedClips(project, withLinked(project, UuidSet{clip.id}));
    UuidSet selection = model_.selection();
    const bool selected = selection.count(clip.id) != 0;
    switch (found.zone) {
    case ClipZone::body:
        // Shift gives the whole group one state, chosen by the pressed clip: if that clip was
        // selected, its partners are deselected too, even those that were not selected alike. No
        // drag starts.
        if (shift) {
            for (const Uuid& id : group) {
                if (selected)
                    selection.erase(id);
                else
                    selection.insert(id);
            }
            model_.setSelection(selection);
            return;
        }
        // A clip that is already selected leaves the selection alone, so that a press on one of
        // several selected clips can move them all.
        if (!selected) model_.setSelection(group);
        // The time under the pointer is stored along with the point. Later steps measure from it,
        // so the clip keeps its place under the pointer and does not jump to it.
        drag = TimelineDrag::PendingMove{clip, p, timeForX(p.x())};
        return;
    case ClipZone::left:
    case ClipZone::right: {
        if (!selected) {
            model_.setSelection(group);
            selection = group;
        }
        // Widens the local copy only. Linked partners are trimmed along with the edge even if the
        // model's selection does not hold them.
        selection.insert(group.begin(), group.end());
        const UuidSet trimmed = unlockedClips(project, withLinked(project, selection));
        std::vector<Clip> originals;
        // A snapshot in project order. Each trim step starts again from these clips, so the steps
        // do not add up and dragging back restores the first lengths.
        for (const Clip& c : project.clips)
            if (trimmed.count(c.id)) originals.push_back(c);
        drag = TimelineDrag::Trim{clip, found.zone == ClipZone::left, timeForX(p.x()), std::move(originals)};
        return;
    }
    case ClipZone::fadeIn:
    case ClipZone::fadeOut:
        drag = TimelineDrag::Fade{clip.id, found.zone == ClipZone::fadeIn};
        return;
    case ClipZone::gain:
        // A double click on the gain line returns the clip to 0 dB in one commit and starts no
        // drag.
        if (clickCount == 2) {
            const Uuid id = clip.id;
            model_.commit([id](Project& project) { editClip(project, id, [](Clip& c) { c.gainDB = 0; }); });
            return;
        }
        drag = TimelineDrag::Gain{clip.id, p.y(), gainPosition(clip.gainDB), found.rect.height()};
        return;
    }
}

// --- Drag steps --------------------------------------------------------------------------------------------------

void TimelineCanvas::continueDrag(QPointF p) {
    // Travel of up to 3 points on both axes still counts as a click; more on either axis turns the
    // press into a move. The code then falls through, so the same event also runs the first move
    // step.
    if (auto* pending = drag.as<TimelineDrag::PendingMove>()) {
        if (std::abs(p.x() - pending->point.x()) <= pendingMoveTravel &&
            std::abs(p.y() - pending->point.y()) <= pendingMoveTravel)
            return;
        const Project& project = model_.project();
        // The set of moving clips is fixed here, from the selection at the start of the move, with
        // linked clips added and locked ones left out.
        const UuidSet moving = unlockedClips(project, withLinked(project, model_.selection()));
        std::vector<Clip> originals;
        for (const Clip& c : project.clips)
            if (moving.count(c.id)) originals.push_back(c);
        // The last move's track offset must not carry over, since each step passes the previous
        // value back in.
        moveTrackDelta = 0;
        // `pending` points into `drag`, so it must not be used after this assignment.
        drag = TimelineDrag::Move{pending->grabbed, pending->time, std::move(originals)};
        canvasCursor = QCursor(Qt::ClosedHandCursor);
        applyCursor();
    }
    if (const auto* move = drag.as<TimelineDrag::Move>()) {
        const TimelineDrag::Move step = *move;  // the step may not outlive a change of `drag`
        dragMove(step.grabbed, step.originals, step.time, p);
    } else if (const auto* trim = drag.as<TimelineDrag::Trim>()) {
        const TimelineDrag::Trim step = *trim;
        dragTrim(step.grabbed, step.left, step.originals, step.time, p);
    } else if (const auto* fade = drag.as<TimelineDrag::Fade>()) {
        stepFade(*fade, p);
    } else if (const auto* gain = drag.as<TimelineDrag::Gain>()) {
        stepGain(*gain, p);
    } else if (auto* marker = drag.as<TimelineDrag::Marker>()) {
        // Passed as a mutable reference into `drag`, because the step records there that the
        // marker has moved.
        stepMarker(*marker, p);
    } else if (const auto* edge = drag.as<TimelineDrag::RangeEdge>()) {
        stepRangeEdge(*edge, p);
    } else if (const auto* marquee = drag.as<TimelineDrag::Marquee>()) {
        stepMarquee(*marquee, p);
    } else if (const auto* captions = drag.as<TimelineDrag::CaptionMarquee>()) {
        stepCaptionMarquee(*captions, p);
    } else if (drag.is<TimelineDrag::Scrub>()) {
        scrubStep(p.x());
    }
}

void TimelineCanvas::showSnapLine(std::optional<double> line) {
    // Feedback is given when a line appears or changes place. Staying on the same line from step
    // to step stays silent.
    if (line && (!snapLine || *snapLine != *line)) alignmentFeedback();
    snapLine = line;
}

void TimelineCanvas::dragMove(const Clip& grabbed, const std::vector<Clip>& originals, double time, QPointF p) {
    // Read anew at each step, from the application because autoscroll ticks bring no event. Alt
    // can thus be pressed or let go during the drag, and the release goes by what the last step
    // saw.
    duplicating = QGuiApplication::keyboardModifiers().testFlag(Qt::AltModifier);
    canvasCursor = QCursor(duplicating ? Qt::DragCopyCursor : Qt::ClosedHandCursor);
    applyCursor();

    const Project& project = model_.project();
    // The moved clips as they stand now (an agent may have changed or removed some).
    std::vector<Clip> moved;
    UuidSet moving;
    for (const Clip& o : originals)
        if (const Clip* now = clip(project, o.id)) {
            moved.push_back(*now);
            moving.insert(now->id);
        }
    // The earliest start among the moved clips limits the whole group, so all of them stop
    // together and keep their spacing. With the earliest at 2 s, a delta of -5 becomes -2.
    double minStart = 0;
    if (!moved.empty())
        minStart = std::min_element(moved.begin(), moved.end(), [](const Clip& a, const Clip& b) {
                       return a.start < b.start;
                   })->start;

    double delta = timeForX(p.x()) - time;
    if (delta <= -minStart) delta = -minStart;
    // Both ends of each moved clip may snap. The moving clips themselves are left out of the
    // targets, or they would catch on their own edges.
    std::vector<double> candidates;
    candidates.reserve(moved.size() * 2);
    for (const Clip& c : moved) {
        candidates.push_back(c.start + delta);
        candidates.push_back(c.end() + delta);
    }
    const auto s = snap(candidates, withPlayhead(snapTimes(project, moving), model_.playhead),
                        TimelineSnap::dragThreshold);
    // A snap that would pull the earliest clip before zero is refused. The small tolerance lets a
    // landing on exactly zero pass despite rounding error.
    if (s && minStart + delta + s->offset >= -1e-9) {
        delta += s->offset;
        showSnapLine(s->line);
    } else {
        snapLine.reset();
        // Without a snap the grabbed clip's start goes to a frame and the others keep their
        // distance to it. At 25 fps, a start of 1 s and a delta of 0.53 give 38.25 frames, so 1.52
        // s and a delta of 0.52.
        delta = onFrame(grabbed.start + delta, project.fps) - grabbed.start;
        // The rounding above can shift the group left again, so the limit at zero is applied a
        // second time.
        if (delta <= -minStart) delta = -minStart;
    }

    moveTrackDelta = TimelineMove::trackDelta(project, grabbed, moved, lane(p.y()), moveTrackDelta);
    // The ghosts are rebuilt from nothing, so a clip that has left the project leaves no ghost
    // behind.
    overrides.clear();
    for (Clip& g : TimelineMove::ghosts(project, grabbed, moved, delta, moveTrackDelta)) overrides.emplace(g.id, std::move(g));
    setNeedsDisplay();
}

// Gives the time shift of the trimmed edge in seconds. The grabbed clip's edge decides it, first
// by snapping and otherwise by frame rounding: an edge at 4 s dragged by 0.49 at 25 fps lands on
// 4.48, a delta of 0.48. The limits come last and outrank both, so a limited edge may lie between
// frames.
double TimelineCanvas::trimDelta(const Clip& grabbed, bool left, const std::vector<Clip>& originals, double time,
                                 QPointF p, const TimeRange& bounds) {
    const Project& project = model_.project();
    UuidSet trimmedIDs;
    // Edges of the clips being trimmed are no targets, or the edge would stick to where it
    // started.
    for (const Clip& c : originals) trimmedIDs.insert(c.id);
    const double edge = left ? grabbed.start : grabbed.end();
    double delta = timeForX(p.x()) - time;
    const auto s = snap({edge + delta}, withPlayhead(snapTimes(project, trimmedIDs), model_.playhead),
                        TimelineSnap::dragThreshold);
    if (s)
        delta += s->offset;
    else
        delta = onFrame(edge + delta, project.fps) - edge;
    const double clamped = TimelineTrim::clamp(bounds, delta);
    if (clamped == delta)
        showSnapLine(s ? std::optional<double>(s->line) : std::nullopt);
    else
        snapLine.reset();  // the limit bit: the edge is not at the snapped place
    return clamped;
}

void TimelineCanvas::dragTrim(const Clip& grabbed, bool left, const std::vector<Clip>& originals, double time,
                              QPointF p) {
    const Project& project = model_.project();
    // In sticky mode a right edge goes the sticky way, a left edge only if the clips touch a left
    // neighbour. Other left edges get the plain trim below.
    if (model_.sticky() && (!left || TimelineTrim::touchesLeftNeighbour(originals, project))) {
        dragStickyTrim(grabbed, left, originals, time, p);
        return;
    }
    const double delta = trimDelta(grabbed, left, originals, time, p, TimelineTrim::bounds(project, originals, left, false));
    overrides.clear();
    // Trims the clips as they were at the press, since `delta` counts from there and not from the
    // last step.
    for (const Clip& c : originals) overrides.insert_or_assign(c.id, TimelineTrim::trimmed(c, left, delta));
    finishTrimStep(grabbed, left, p);
}

void TimelineCanvas::dragStickyTrim(const Clip& grabbed, bool left, const std::vector<Clip>& originals, double time,
                                    QPointF p) {
    const Project& project = model_.project();
    const double delta = trimDelta(grabbed, left, originals, time, p, TimelineTrim::bounds(project, originals, left, true));
    StickyTrim sticky(originals, left, project);
    // The bounds can let through a delta that the sticky arrangement as a whole cannot take. It is
    // then replaced by the one `fit` returns, and the snap line goes because the edge need not be
    // at the snapped place any more.
    if (sticky.fits(delta)) {
        overrides = sticky.result(delta);
    } else {
        snapLine.reset();
        overrides = sticky.result(sticky.fit(delta));
    }
    finishTrimStep(grabbed, left, p);
}

// Shared end of both kinds of trim. It must run after `overrides` is filled, because the duration
// in the bubble and the preview frame are both read from the ghosts.
void TimelineCanvas::finishTrimStep(const Clip& grabbed, bool left, QPointF p) {
    if (const auto ghost = overrides.find(grabbed.id); ghost != overrides.end()) {
        const double duration = ghost->second.duration;
        const std::string text = ThemeStore::shared().timeStyle() == TimeStyle::simple
                                     ? formatTimeSimple(duration)
                                     : formatTimecode(duration, model_.project().fps);
        bubble = Bubble{QString::fromStdString(text), QPointF(p.x(), p.y() - bubbleLift)};
    }
    showTrimFrame(grabbed, left);
    setNeedsDisplay();
}

// Chooses the ghost whose picture is shown: the grabbed clip's own if it is video, otherwise that
// of a video clip linked to it. A grabbed clip that is not video and has no link gives no preview.
std::optional<Clip> TimelineCanvas::trimPreviewClip(const Clip& grabbed) const {
    if (grabbed.kind == ClipKind::video) {
        const auto ghost = overrides.find(grabbed.id);
        if (ghost != overrides.end()) return ghost->second;
        return std::nullopt;
    }
    if (!grabbed.linkID) return std::nullopt;
    for (const auto& [id, ghost] : overrides)
        if (ghost.kind == ClipKind::video && ghost.linkID == grabbed.linkID) return ghost;
    return std::nullopt;
}

void TimelineCanvas::showTrimFrame(const Clip& grabbed, bool left) {
    const auto shown = trimPreviewClip(grabbed);
    if (!shown) return;
    const Project& project = model_.project();
    const std::optional<double> second = TimelineTrim::frameSecond(project, *shown, left);
    if (!second) return;
    const double u = *second;
    const MediaAsset* media = asset(project, shown->assetID);
    const std::string note = left ? "In" : "Out";

    SourcePreviewState& preview = model_.sourcePreview();
    MediaStore& store = model_.media();
    const auto runtime = store.runtimes.find(media->id);
    if (runtime != store.runtimes.end()) {
        // A cached picture is shown at once, and `wanted` is emptied since nothing needs fetching.
        // Without a runtime there is no orientation to draw with, so that case goes on to the
        // fetch below.
        if (std::optional<ScrubCache::Picture> cached = store.scrubCache->picture(media->id, u)) {
            model_.engine().showImage(std::move(*cached), runtime->second->orientation, u);
            preview.drawing = true;
            preview.wanted.reset();
            preview.setCurrent(SourcePreviewState::Current{*media, u, std::nullopt, note});
            return;
        }
    }
    // For the same asset just the time and the note change and the rest of the current entry is
    // kept. Another asset starts a fresh entry.
    if (preview.current() && preview.current()->asset.id == media->id) {
        SourcePreviewState::Current same = *preview.current();
        same.time = u;
        same.note = note;
        preview.setCurrent(std::move(same));
    } else {
        preview.setCurrent(SourcePreviewState::Current{*media, u, std::nullopt, note});
    }
    // Set before the call, which is given no time of its own.
    preview.wanted = u;
    preview.fetchWanted(*media, store);
}

void TimelineCanvas::stepFade(const TimelineDrag::Fade& fade, QPointF p) {
    const double t = timeForX(p.x());
    const double fps = model_.project().fps;
    model_.liveEdit(false, [&](Project& project) {
        editClip(project, fade.id, [&](Clip& c) {
            // The fade runs from its end of the clip to the pointer, on whole frames and never
            // below zero. The other fade limits it so that the two do not overlap: in a 5 s clip
            // with a fade out of 2 s, the fade in stops at 3 s.
            const double length = std::max(0.0, onFrame(fade.fadeIn ? t - c.start : c.end() - t, fps));
            if (fade.fadeIn)
                c.fadeIn = std::min(c.duration - c.fadeOut, length);
            else
                c.fadeOut = std::min(c.duration - c.fadeIn, length);
        });
    });
    // Read back after the edit, so that the bubble shows the limited length and not the pointer's.
    if (const Clip* c = clip(model_.project(), fade.id)) {
        bubble = Bubble{QString::asprintf("%.2fs", fade.fadeIn ? c->fadeIn : c->fadeOut),
                        QPointF(p.x(), p.y() - bubbleLift)};
        setNeedsDisplay();
    }
}

void TimelineCanvas::stepGain(const TimelineDrag::Gain& gain, QPointF p) {
    // Position on the clip's height, where larger is lower and quieter. It is taken relative to
    // the press, so the gain does not jump when the drag starts.
    double n = (p.y() - gain.startY) / gain.height + gain.startNorm;
    double dB;
    if (n <= 0.1) {
        dB = 12;
    } else {
        n = std::min(n, 0.92);
        // Two straight scales meet at 0.3, which is 0 dB. Above it the gain rises to +12 at 0.1,
        // below it falls to -60 at 0.92: 0.2 gives +6 and 0.61 gives -30. Positions beyond either
        // end are held there.
        dB = n <= 0.3 ? (0.3 - n) / 0.2 * 12 : (n - 0.3) / -0.62 * 60;
    }
    dB = std::round(dB * 10) / 10;
    // The last half decibel goes to the floor, so the minimum can be reached without hitting the
    // exact end.
    if (dB <= -59.5) dB = -60;
    model_.liveEdit(false, [&](Project& project) { editClip(project, gain.id, [dB](Clip& c) { c.gainDB = dB; }); });
    bubble = Bubble{QString::fromStdString(formatGain(dB)), QPointF(p.x() + 12, p.y() - bubbleLift)};
    setNeedsDisplay();
}

void TimelineCanvas::stepMarker(TimelineDrag::Marker& marker, QPointF p) {
    // Once the marker has moved, the threshold no longer applies, so it can be dragged back to
    // where it started.
    if (!marker.moved && std::abs(p.x() - marker.startX) < markerTravel) return;
    marker.moved = true;
    const Project& project = model_.project();
    double t = std::max(0.0, timeForX(p.x()));
    // The marker's own time is left out of the targets, or it would hold itself in place. The -1
    // stands for a marker that was not found and matches no time from zero up.
    double own = -1;
    if (project.markers)
        for (const Marker& m : *project.markers)
            if (m.id == marker.id) own = m.time;
    std::vector<double> targets;
    for (const double v : snapTimes(project, UuidSet{}))
        if (std::abs(v - own) > 1e-9) targets.push_back(v);
    targets.push_back(model_.playhead);
    if (const auto s = snap({t}, targets, TimelineSnap::pointerThreshold)) t += s->offset;
    // Rounding follows the snap, so the marker ends on a frame even if the target does not: at 25
    // fps a target at 2.51 s gives 2.52 s.
    t = onFrame(t, project.fps);
    const Uuid id = marker.id;
    model_.liveEdit(false, [id, t](Project& p) { updateMarker(p, id, [t](Marker& m) { m.time = t; }); });
    scrubReadout = t;
    setNeedsDisplay();
}

// There is no travel threshold as for markers: the first drag event already moves the edge. The
// time is held at zero or later, snapped, then put on a frame.
void TimelineCanvas::stepRangeEdge(const TimelineDrag::RangeEdge& edge, QPointF p) {
    const Project& project = model_.project();
    double t = std::max(0.0, timeForX(p.x()));
    if (const auto s = snap({t}, withPlayhead(snapTimes(project, UuidSet{}), model_.playhead),
                            TimelineSnap::pointerThreshold))
        t += s->offset;
    t = onFrame(t, project.fps);
    model_.setRangeEdgeLive(edge.isIn, t);
    scrubReadout = t;
    setNeedsDisplay();
}

// `origin` is in content coordinates and `p` in view coordinates; the result is in view
// coordinates with its corners in order, whichever way the drag goes. Origin 250, pointer 40 and
// scroll 300 give content 250 to 340, so -50 to 40 in the view.
QRectF TimelineCanvas::marqueeRect(QPointF origin, QPointF p) const {
    const TimelineViewState& view = model_.view();
    const QPointF scroll(view.scrollX(), view.scrollY());
    const QPointF q = p + scroll;
    const QRectF content(QPointF(std::min(origin.x(), q.x()), std::min(origin.y(), q.y())),
                         QPointF(std::max(origin.x(), q.x()), std::max(origin.y(), q.y())));
    return content.translated(-scroll);
}

void TimelineCanvas::stepMarquee(const TimelineDrag::Marquee& band, QPointF p) {
    const QRectF rect = marqueeRect(band.origin, p);
    marquee = rect;
    const Project& project = model_.project();
    const TimelineCoordinates c = coordinates();
    // Starts from the base at each step, so a clip is dropped again when the band shrinks away
    // from it.
    UuidSet hits = band.base;
    for (const Clip& clip : project.clips) {
        if (const Track* t = track(project, clip.trackID); t && t->locked) continue;
        const auto row = layout.row(clip.trackID);
        if (!row) continue;
        // At least 1 point wide, so that a very short clip can still be caught by the band.
        const QRectF clipBox(c.xForTime(clip.start), c.viewY(row->y), std::max(1.0, clip.duration * c.pps), row->height);
        if (clipBox.intersects(rect)) hits.insert(clip.id);
    }
    const UuidSet selected = unlockedClips(project, withLinked(project, hits));

    std::set<std::string> captionHits;
    for (const CaptionBlock& block : model_.captionBlocks())
        if (const auto box = captionBlockRect(block); box && box->intersects(rect)) captionHits.insert(block.key());
    // Clips take precedence over captions. Caption blocks are selected only while the band leaves
    // the clip selection equal to its base; as soon as it changes that, the caption selection is
    // cleared.
    if (selected == band.base && !captionHits.empty()) {
        captionHits.insert(band.captionBase.begin(), band.captionBase.end());
        if (model_.captionSelection() != captionHits) model_.selectCaptions(captionHits);
    } else {
        if (!model_.captionSelection().empty() && selected != band.base) model_.clearCaptionSelection();
        if (selected != model_.selection()) model_.setSelection(selected);
    }
    setNeedsDisplay();
}

// A band begun in the caption lane gathers caption blocks alone, however far it reaches over the
// clips. It too starts from its base at each step.
void TimelineCanvas::stepCaptionMarquee(const TimelineDrag::CaptionMarquee& band, QPointF p) {
    const QRectF rect = marqueeRect(band.origin, p);
    marquee = rect;
    std::set<std::string> keys = band.base;
    for (const CaptionBlock& block : model_.captionBlocks())
        if (const auto box = captionBlockRect(block); box && box->intersects(rect)) keys.insert(block.key());
    if (keys != model_.captionSelection()) model_.selectCaptions(keys);
    setNeedsDisplay();
}

// --- Autoscroll --------------------------------------------------------------------------------------------------

void TimelineCanvas::updateAutoscroll(QPointF p) {
    const double w = width();
    double velocity;
    if (p.x() > w - autoscrollZone) {
        // Speed in points per tick, rising with the depth into the zone: 10 points in gives 10 *
        // 0.6 + 4 = 10. The cap of 34 is reached 50 points in, which is 24 beyond the canvas edge.
        velocity = std::min((p.x() - (w - autoscrollZone)) * 0.6 + 4, autoscrollCap);
    } else if (p.x() < autoscrollZone && model_.view().scrollX() > 0) {
        velocity = -std::min((autoscrollZone - p.x()) * 0.6 + 4, autoscrollCap);
    } else {
        autoscrollVelocity = 0;
        if (autoscrollTimer) {
            autoscrollTimer->stop();
            // Deletion is left to the event loop, so the timer is not destroyed in the middle of
            // delivering a timeout.
            autoscrollTimer->deleteLater();
            autoscrollTimer = nullptr;
        }
        return;
    }
    autoscrollVelocity = velocity;
    // A running timer picks up the new velocity at its next tick, so restarting it is not needed.
    if (autoscrollTimer) return;
    autoscrollTimer = new QTimer(this);  // owned by the canvas: it goes with it
    autoscrollTimer->setTimerType(Qt::PreciseTimer);
    autoscrollTimer->setInterval(16);
    connect(autoscrollTimer, &QTimer::timeout, this, &TimelineCanvas::autoscrollTick);
    autoscrollTimer->start();
}

// A pointer at rest sends no events, yet the time under it changes as the view scrolls. Each tick
// therefore scrolls first and then repeats the drag step at the last known point.
void TimelineCanvas::autoscrollTick() {
    const TimelineViewState& view = model_.view();
    model_.setViewport(std::nullopt, view.scrollX() + autoscrollVelocity, view.scrollY());
    continueDrag(lastDragPoint);
}

// --- The release -------------------------------------------------------------------------------------------------

void TimelineCanvas::release(QPointF p) {
    // Stopped before anything else, so that no tick can step a gesture that is being finished.
    if (autoscrollTimer) {
        autoscrollTimer->stop();
        autoscrollTimer->deleteLater();
        autoscrollTimer = nullptr;
    }
    autoscrollVelocity = 0;
    // `drag` is emptied before the commits below, so whatever they set off already finds no
    // gesture in progress. The rest of the function works from `ended`.
    const TimelineDrag ended = std::exchange(drag, TimelineDrag{});
    if (ended.is<TimelineDrag::Trim>()) {
        model_.sourcePreview().clear();
        model_.engine().hideImage();
    }
    if (const auto* move = ended.as<TimelineDrag::Move>(); move && duplicating) {
        // The copies in the order the ghosts were made (the moved clips' project order).
        std::vector<Clip> copies;
        for (const Clip& o : move->originals)
            if (const auto ghost = overrides.find(o.id); ghost != overrides.end()) copies.push_back(ghost->second);
        overrides.clear();
        duplicating = false;
        if (!copies.empty()) {
            const double earliest =
                std::min_element(copies.begin(), copies.end(), [](const Clip& a, const Clip& b) {
                    return a.start < b.start;
                })->start;
            // The copies are made relative to the earliest one, whose time is passed separately:
            // ghosts at 5 and 8 s become 0 and 3 with 5 as the place. The original clips stay
            // where they are, since their ghosts are dropped and not committed.
            for (Clip& c : copies) c.start -= earliest;
            std::vector<Clip> placed = model_.placeCopies(copies, earliest);
            // Puts each copy on the track its ghost was on. Clips are matched by index, so this
            // relies on `placeCopies` keeping the order.
            for (std::size_t i = 0; i < placed.size() && i < copies.size(); ++i) placed[i].trackID = copies[i].trackID;
            model_.insertClips(placed);
        }
    } else if (ended.is<TimelineDrag::Move>() || ended.is<TimelineDrag::Trim>()) {
        // Taken out before the commit, so that a repaint it causes draws the project and not stale
        // ghosts over it.
        const ClipMap ghosts = std::exchange(overrides, ClipMap{});
        if (!ghosts.empty()) model_.commitDrag(ghosts);  // ids an agent removed meanwhile are skipped
    } else if (ended.is<TimelineDrag::Fade>() || ended.is<TimelineDrag::Gain>()) {
        model_.endLiveEdit();
    } else if (ended.is<TimelineDrag::RangeEdge>()) {
        scrubReadout.reset();
        model_.endLiveEdit();
    } else if (const auto* marker = ended.as<TimelineDrag::Marker>()) {
        scrubReadout.reset();
        // A marker that never passed the travel threshold has no live edit to end; the press was a
        // click and opens it for editing.
        if (marker->moved)
            model_.endLiveEdit();
        else
            model_.setEditingMarker(marker->id);
    }
    // Common to all gestures, including those with nothing to commit: a press on a clip that never
    // became a move, a scrub, or a selection band.
    overrides.clear();
    snapLine.reset();
    marquee.reset();
    bubble.reset();
    scrubReadout.reset();
    lastScrubSnap.reset();
    setNeedsDisplay();
    updateHover(p);
}

}  // namespace lumivane
