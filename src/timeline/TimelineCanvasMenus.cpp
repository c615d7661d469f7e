// TimelineCanvas: the right-click menus of the caption lane, of clips and of tracks. Every item is enabled or
// disabled on its own and captures copies of the ids and times it acts on, so an item chosen after the
// project changed acts on what it was built for, and on nothing when that has gone.
#include <QContextMenuEvent>
#include <QMenu>

#include <array>
#include <cmath>
#include <memory>

#include "analysis/CaptionCommands.h"
#include "model/ClipOperations.h"
#include "model/Gaps.h"
#include "model/ProjectQueries.h"
#include "settings/ActionItem.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// Builds the right-click menu for a point on the canvas and ties each item to a model call. A
// mouse or keyboard request becomes one point, which menuForPoint tests against the caption lane,
// then the clips, then the tracks, and the first match fills the menu. The point is read against
// `layout`, which the paint pass rebuilds. The caption and clip fillers may change the selection
// before they add items, so titles and enabled states read after that describe the new selection.
// Handlers run after the filler has returned, so they hold the model pointer and values, not
// references into the project.
ActionItem* addItem(QMenu& menu, const QString& title, bool enabled, std::function<void()> handler,
                    bool marked = false) {
    auto* item = new ActionItem(title, enabled, marked, std::move(handler), &menu);
    menu.addAction(item);
    return item;
}

// The first clip other than `clip` on its track, not audio, whose edge at `edge` (its end when `end`, else
// its start) lies within half a frame of `time`.
const Clip* neighbour(const Project& project, const Clip& clip, double time, bool end) {
    // Half a frame absorbs rounding in clip times: at 25 fps it is 0.02 s, so a clip ending at
    // 3.99 still counts as touching one that starts at 4.00.
    const double half = 0.5 / project.fps;
    return project.clips.find([&](const Clip& other) {
        if (other.id == clip.id || other.trackID != clip.trackID || other.kind == ClipKind::audio) return false;
        return std::abs((end ? other.end() : other.start) - time) <= half;
    });
}

}  // namespace

std::unique_ptr<QMenu> TimelineCanvas::menuForPoint(QPointF point) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setToolTipsVisible(true);
    // The ruler test comes first because content scrolls beneath the ruler: with scrollY at 100, a
    // point 10 above the ruler's lower edge maps to content y 90, which could fall in a lane that
    // is scrolled out of sight.
    if (layout.captionY && point.y() >= rulerHeight) {
        const double contentY = point.y() - rulerHeight + model_.view().scrollY();
        if (*layout.captionY <= contentY && contentY < *layout.captionY + TimelineLayout::captionLaneDrawn) {
            addCaptionLaneItems(*menu, point);
            return menu;
        }
    }
    if (const auto found = hit(point)) {
        addClipItems(*menu, found->clip);
        return menu;
    }
    addTrackItems(*menu, point);
    return menu;
}

void TimelineCanvas::contextMenuEvent(QContextMenuEvent* event) {
    QPointF point = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The Menu key: the first selected clip in view, else the playhead's place on the first row.
        point = QPointF(xForTime(model_.playhead), rulerHeight + 1);
        // viewY turns the row's content position into a widget position, so vertical scrolling is
        // counted. Without rows the point stays just under the ruler.
        if (!layout.rows.empty())
            point.setY(coordinates().viewY(layout.rows.front().y + layout.rows.front().height / 2));
        for (const Clip& clip : model_.project().clips) {
            if (!model_.selection().count(clip.id)) continue;
            const auto rect = clipRect(clip);
            // Only the part inside the widget counts, so the point is on screen for a half-hidden
            // clip: one spanning x -300 to 100 has its visible part at 0 to 100 and gives x 50.
            const QRectF visible = rect ? rect->intersected(QRectF(this->rect())) : QRectF();
            if (!visible.isEmpty()) {
                point = visible.center();
                break;
            }
        }
    }
    // popup() returns at once, while the unique_ptr would delete the menu at the end of this
    // method. Ownership is released here and the delete-on-close attribute takes over.
    QMenu* menu = menuForPoint(point).release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(point.toPoint()));
    event->accept();
}

void TimelineCanvas::addCaptionLaneItems(QMenu& menu, QPointF point) {
    EditorModel* m = &model_;
    // `found` points into this local copy, so it stays valid through the selection change below
    // but not past the return. That is why the handlers capture the key, the middle time and the
    // clip id.
    const std::vector<CaptionBlock> blocks = model_.captionBlocks();
    const CaptionBlock* found = nullptr;
    // Searched from the last block to the first, because rectangles widened by 2 points can
    // overlap. Blocks at 10 to 20 and 21 to 30 both claim x 20, and the later one wins.
    for (auto it = blocks.rbegin(); it != blocks.rend() && !found; ++it) {
        const auto rect = captionBlockRect(*it);
        if (rect && rect->adjusted(-2, 0, 2, 0).contains(point)) found = &*it;
    }
    if (found) {
        const std::string key = found->key();
        // A caption that is already selected leaves a larger selection whole, so Delete can act on
        // all of it.
        if (!model_.captionSelection().count(key)) model_.selectCaptions({key});
        const double middle = (found->start + found->end) / 2;
        addItem(menu, QStringLiteral("Edit Caption"), true, [m, key, middle] {
            m->seek(middle);
            m->setCaptionEditRequest(key);
        });
        const bool several = model_.captionSelection().size() >= 2;
        addItem(menu, several ? QStringLiteral("Delete Captions") : QStringLiteral("Delete Caption"), true,
                [m] { m->deleteSelectedCaptions(); });
        const Uuid clipID = found->clipID;
        // The targets are worked out when the item is chosen, not when the menu opens. If the clip
        // no longer yields one, nothing is removed.
        addItem(menu, QStringLiteral("Remove Captions from Clip"), true, [m, clipID] {
            const UuidSet targets = captionTargets(m->project(), UuidSet{clipID});
            if (!targets.empty()) m->removeCaptions(targets);
        });
        menu.addSeparator();
    }
    const Project& project = model_.project();
    const bool hidden = project.captions && project.captions->hidden;
    // The handler commits the opposite of the state the title was built from, so it does what the
    // title says even if the state has changed since.
    addItem(menu, hidden ? QStringLiteral("Show Captions") : QStringLiteral("Hide Captions"), true,
            [m, hidden] { m->commitCaptionsHidden(!hidden); });
    addItem(menu, QStringLiteral("Delete Caption Track"), true, [m] {
        m->setCaptionSelection({});
        m->commitRemoveAllCaptions();
    });
}

void TimelineCanvas::addClipItems(QMenu& menu, const Clip& c) {
    EditorModel* m = &model_;
    // An unselected clip is selected together with its linked clips. This must come before
    // `selection` is read below, since the caption, fade and grade items depend on it.
    if (!model_.selection().count(c.id)) model_.setSelection(withLinked(model_.project(), UuidSet{c.id}));
    const Project& project = model_.project();
    const UuidSet selection = model_.selection();
    const double s = c.start;
    const double e = c.end();
    const double t = model_.playhead;
    const bool audio = c.kind == ClipKind::audio;
    const bool video = c.kind == ClipKind::video;
    const MediaAsset* media = asset(project, c.assetID);

    // Both comparisons are strict, since a cut on an edge would leave one side empty: a clip from
    // 2 to 5 can be split at 3 but not at 2 or 5.
    addItem(menu, QStringLiteral("Split at Playhead"), s < t && t < e, [m] { m->splitAtPlayhead(); });
    addItem(menu, QStringLiteral("Detach Audio"), model_.canDetachAudio(), [m] { m->detachAudio(); });
    const Uuid id = c.id;
    addItem(menu, QStringLiteral("Reveal in Media"), media != nullptr, [m, id] { m->revealInMedia(id); });
    if (video || audio) {
        // Here the start counts and the end does not: for a clip from 2 to 5, a playhead at 2 is
        // on its first frame, while one at 5 is already past it.
        addItem(menu, QStringLiteral("Freeze Frame at Playhead"), video && !c.isFreeze() && s <= t && t < e,
                [m] { m->freezeFrame(2); });
        addItem(menu, c.isReversed() ? QStringLiteral("Play Forwards") : QStringLiteral("Reverse"), !c.isFreeze(),
                [m] { m->reverse(); });
    }
    if (c.isRetimable()) {
        QMenu* speed = menu.addMenu(QStringLiteral("Speed"));
        // The current speed is marked within half a percent: 1.004 gives 100.4 and marks 100%,
        // while 1.5 marks none of the presets.
        for (const int percent : {25, 50, 100, 200, 400, 800, 1600, 3000})
            addItem(*speed, QStringLiteral("%1%").arg(percent), true, [m, percent] { m->setSpeed(percent / 100.0); },
                    std::abs(c.speed * 100 - percent) < 0.5);
    }
    if (!audio) {
        // Offered only when another clip ends where this one starts. The transition is then stored
        // on this clip, whereas Transition Out below edits the clip that follows.
        if (neighbour(project, c, s, true)) transitionMenu(QStringLiteral("Transition In"), c, menu);
        if (const Clip* after = neighbour(project, c, e, false))
            transitionMenu(QStringLiteral("Transition Out"), *after, menu);
    }
    if (audio) addItem(menu, QStringLiteral("Even Out Levels"), true, [m] { m->evenOutAudioLevels(); });
    if (!captionTargets(project, selection).empty()) {
        if (model_.anyTargetCaptioned(selection))
            addItem(menu, QStringLiteral("Remove Captions"), true, [m, selection] { m->removeCaptions(selection); });
        else
            addItem(menu, QStringLiteral("Add Captions"), true, [m, selection] { m->addCaptions(selection); });
    }
    // The clicked clip decides whether the item appears, but the fades are removed from the whole
    // captured selection.
    if (c.fadeIn > 0 || c.fadeOut > 0)
        addItem(menu, QStringLiteral("Remove Fades"), true, [m, selection] { m->commitRemoveFades(selection); });
    if (!audio) {
        menu.addSeparator();
        addItem(menu, QStringLiteral("Copy Grade"), model_.gradeableSelection().size() == 1, [m] { m->copyGrade(); });
        // Audio is left out of the count, so two selected video clips with their two linked audio
        // clips read as "2 Clips", not 4.
        std::size_t pictures = 0;
        for (const Clip& x : project.clips)
            if (selection.count(x.id) && x.kind != ClipKind::audio) ++pictures;
        addItem(menu,
                pictures >= 2 ? QStringLiteral("Paste Grade to %1 Clips").arg(pictures) : QStringLiteral("Paste Grade"),
                model_.canPasteGrade(), [m] { m->pasteGrade(); });
    }
    if (video && media) {
        menu.addSeparator();
        // `media` points into the project, which may change before the item is chosen, so the
        // handler keeps its own copy of the asset.
        const MediaAsset source = *media;
        addItem(menu, QStringLiteral("Match Sequence to Clip"), !model_.sequenceMatches(source),
                [m, source] { m->matchSequence(source); });
    }
    menu.addSeparator();
    addItem(menu, QStringLiteral("Delete"), true, [m] { m->deleteTimelineSelection(false); });
    addItem(menu, QStringLiteral("Ripple Delete"), true, [m] { m->deleteTimelineSelection(true); });
}

// A transition always belongs to the clip it leads into: `target` is that clip.
QMenu* TimelineCanvas::transitionMenu(const QString& title, const Clip& target, QMenu& parent) {
    EditorModel* m = &model_;
    QMenu* menu = parent.addMenu(title);
    const Uuid id = target.id;
    const std::optional<Transition> present = target.transitionIn;
    addItem(*menu, QStringLiteral("None"), true,
            [m, id] {
                // The clip is looked up again by id inside the commit. If it has been deleted,
                // editFirst finds nothing and the project is left as it was.
                m->commit([&](Project& p) {
                    if (Clip* clip = p.clips.editFirst([&](const Clip& x) { return x.id == id; }))
                        clip->transitionIn.reset();
                });
            },
            !present);
    menu->addSeparator();
    // Changing the kind keeps the present length: a dissolve of 1.2 s becomes a wipe of 1.2 s. A
    // new transition starts at 0.5 s.
    const double duration = present ? present->duration : 0.5;
    static const std::array<std::pair<TransitionKind, const char*>, 3> kinds{
        {{TransitionKind::dissolve, "Dissolve"}, {TransitionKind::dipToBlack, "Dip to Black"},
         {TransitionKind::wipe, "Wipe"}}};
    for (const auto& [kind, name] : kinds)
        addItem(*menu, QString::fromUtf8(name), true,
                [m, id, kind = kind, duration] { m->commit([&](Project& p) { setTransitionIn(p, id, kind, duration); }); },
                present && present->kind == kind);
    return menu;
}

void TimelineCanvas::addTrackItems(QMenu& menu, QPointF point) {
    EditorModel* m = &model_;
    const Project& project = model_.project();
    const TimelineLane found = lane(point.y());
    const bool onRow = found.kind == TimelineLane::Kind::track && found.track;
    // A locked track gets no gap items, but the items for adding and deleting tracks below are
    // still offered.
    if (onRow && !found.track->locked) {
        const Uuid id = found.track->id;
        const double time = timeForX(point.x());
        addItem(menu, QStringLiteral("Delete Gap"), gapAt(project, id, time).has_value(),
                [m, id, time] { m->deleteGap(id, time); });
        addItem(menu, QStringLiteral("Close All Gaps on Track"), true, [m, id] { m->closeAllGaps({id}); });
        menu.addSeparator();
    }
    addItem(menu, QStringLiteral("Add Video Track"), true, [m] { m->addTrack(TrackKind::video); });
    addItem(menu, QStringLiteral("Add Audio Track"), true, [m] { m->addTrack(TrackKind::audio); });
    if (onRow) {
        const bool audio = found.track->kind == TrackKind::audio;
        // Tracks are counted per kind, so the last video track or the last audio track cannot be
        // deleted from here.
        if ((audio ? project.audioTracks.size() : project.videoTracks.size()) >= 2) {
            menu.addSeparator();
            const Uuid id = found.track->id;
            addItem(menu, QStringLiteral("Delete Track"), true, [m, id] { m->deleteTrack(id); });
        }
    }
}

}  // namespace lumivane
