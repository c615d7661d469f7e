// MagicThinking: the overlay's life, stages, targets and frame step; scans, ghosts and painting.
#include "assistant/show/MagicThinking.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

#include "assistant/MagicState.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/WindowOverlay.h"
#include "editor/EditorModel.h"
#include "settings/Fonts.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {

namespace {

// The running overlay sits here from begin() until dismiss() or handOver(). QPointer goes null by
// itself when the object is destroyed, so a window that deletes its children leaves no dangling
// pointer.
QPointer<MagicThinking>& currentSlot() {
    static QPointer<MagicThinking> slot;
    return slot;
}

// Holds an overlay that handOver() has moved out of the current slot. It lives on only until its
// fade is over and its ghosts have landed, and the next begin() dismisses it early.
QPointer<MagicThinking>& leavingSlot() {
    static QPointer<MagicThinking> slot;
    return slot;
}

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)); }

std::optional<QRectF> anchorRect(const QString& key) {
    if (const auto r = MagicAnchors::frame(key)) return QRectF(*r);
    return std::nullopt;
}

// The list's own frame is the tighter clip for library items; the whole library panel stands in
// when the list has no anchor.
std::optional<QRectF> libraryContainer() {
    if (auto list = anchorRect(QStringLiteral("libraryList"))) return list;
    return anchorRect(QStringLiteral("library"));
}

// Anchor keys for assets are the upper-case text of the id, so a lookup with any other casing
// finds nothing.
QString itemKey(const Uuid& id) { return QString::fromStdString(id.string()).toUpper(); }

// Both sides must exceed 6, so a sliver left at the edge of a scrolled view never becomes a
// target.
bool bigEnough(const QRectF& r) { return r.width() > 6 && r.height() > 6; }

}  // namespace

// --- Helpers ------------------------------------------------------------------------------------------

QString MagicThinking::stageName(Stage stage) {
    switch (stage) {
        case Stage::looking: return QStringLiteral("Looking");
        case Stage::analyzing: return QStringLiteral("Analyzing");
        case Stage::thinking: return QStringLiteral("Thinking");
    }
    return {};
}

// Two clips on one track with the same start and duration, cut to hundredths, count as the same
// ghost whatever their ids. A start of 2.5 and a duration of 1.25 end the key in "|250|125".
std::string MagicThinking::ghostKey(const Clip& clip) {
    QString track = QString::fromStdString(clip.trackID.string()).toUpper();
    return track.toStdString() + "|" + std::to_string(static_cast<long long>(clip.start * 100)) + "|" +
           std::to_string(static_cast<long long>(clip.duration * 100));
}

bool MagicThinking::isLinkedAudio(const Clip& clip) { return clip.kind == ClipKind::audio && clip.linkID.has_value(); }

// Gives the overlap only if it covers at least the given fraction of the rect's area and is still
// big enough to scan. At 0.6, a 100 by 20 clip with 50 of its width showing has 1000 of the needed
// 1200 and is refused; at 0 the size test alone decides.
std::optional<QRectF> MagicThinking::visiblePart(const QRectF& rect, const QRectF& container, double fraction) {
    const QRectF part = rect & container;
    const double area = rect.width() * rect.height();
    if (part.isEmpty() || area <= 0) return std::nullopt;
    if (part.width() * part.height() < area * fraction) return std::nullopt;
    if (!bigEnough(part)) return std::nullopt;
    return part;
}

// The corners stand 1.5 outside the rect. Each arm is a third of the shorter side, up to the cap:
// a 30 by 12 rect with cap 6 gets arms of 4, so the arms of neighbouring corners never meet.
QPainterPath MagicThinking::bracketsPath(const QRectF& rect, double cap) {
    const double x0 = rect.left() - 1.5, y0 = rect.top() - 1.5, x1 = rect.right() + 1.5, y1 = rect.bottom() + 1.5;
    const double a = std::min({rect.width() / 3, rect.height() / 3, cap});
    QPainterPath path;
    const auto corner = [&](QPointF p, QPointF q, QPointF r) {
        path.moveTo(p);
        path.lineTo(q);
        path.lineTo(r);
    };
    corner({x0, y0 + a}, {x0, y0}, {x0 + a, y0});
    corner({x1 - a, y0}, {x1, y0}, {x1, y0 + a});
    corner({x1, y1 - a}, {x1, y1}, {x1 - a, y1});
    corner({x0 + a, y1}, {x0, y1}, {x0, y1 - a});
    return path;
}

// --- Life ---------------------------------------------------------------------------------------------

MagicThinking* MagicThinking::current() { return currentSlot().data(); }
MagicThinking* MagicThinking::leaving() { return leavingSlot().data(); }

// Earlier overlays go first, even when the checks below then refuse a new one. Callers must expect
// nullptr: work display may be off, or the model may have no canvas in a visible window. The new
// object is a child of that window.
MagicThinking* MagicThinking::begin(EditorModel& model, const QString& label, const QColor& color, HostClock clock) {
    if (MagicThinking* old = current()) old->dismiss();
    if (MagicThinking* old = leaving()) old->dismiss();
    if (!MagicShow::showWorkEnabled(model)) return nullptr;
    TimelineCanvas* canvas = MagicShow::canvasFor(model);
    if (!canvas || !canvas->window()->isVisible()) return nullptr;
    auto* made = new MagicThinking(canvas->window(), model, label, color, std::move(clock));
    currentSlot() = made;
    // Done after the slot is set, so the first frames already have library items to scan.
    made->refreshLibraryTargets();
    return made;
}

MagicThinking::MagicThinking(QWidget* host, EditorModel& model, const QString& labelText, const QColor& agentColor,
                             HostClock clock)
    : QObject(host), color(agentColor), label(labelText), host_(host), model_(&model), clock_(std::move(clock)) {
    // All overlay times count from t0, so the fades and births below are seconds since this
    // moment.
    t0 = last = lastEvent = clock_.now();
    // The overlay and the filter keep callbacks that may run after this object has gone; the
    // guarded pointer turns those calls into nothing.
    QPointer<MagicThinking> self(this);
    overlay_ = new WindowOverlay(host, [self](QPainter& painter) {
        if (self) self->paint(painter);
    });
    MagicState::shared().setStage(stageName(Stage::looking));
    filter_ = new MagicLockFilter(MagicLockFilter::judging(host_, true), [] { MagicShow::stop(); },
                                  [self] {
                                      // Only the time is noted here; step() turns it into the
                                      // hint's short pulse.
                                      if (self) self->nudged = self->overlayTime();
                                  });
    // A test's hand-moved clock steps its frames by hand too.
    if (!clock_.isManual()) {
        timer_ = new QTimer(this);
        timer_->setTimerType(Qt::PreciseTimer);
        // About 60 frames a second. Motion is worked out from the clock and not from a count of
        // ticks, so a late tick skips ahead instead of slowing the show.
        timer_->setInterval(16);
        connect(timer_, &QTimer::timeout, this, &MagicThinking::step);
        timer_->start();
    }
}

// After removeMonitor() the pointer is null and this delete does nothing; it matters when the
// window destroys the object without a dismiss().
MagicThinking::~MagicThinking() { delete filter_; }

void MagicThinking::removeMonitor() {
    if (!filter_) return;
    // The filter may be the caller (a stop from Esc): it stops judging now and goes later.
    filter_->retire();
    // Clearing the pointer makes a second call harmless and keeps the destructor from deleting a
    // filter that has been retired.
    filter_ = nullptr;
}

// Takes everything down at once, with no fade, and can be called twice. Deletion is deferred
// because the caller is often code of this very object, such as step() or the filter's stop. A
// callback still waiting from leave() is not run from here.
void MagicThinking::dismiss() {
    dismissed_ = true;
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    removeMonitor();
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
    // The shared stage text belongs to whichever overlay is current, so it is cleared only if that
    // is this one.
    if (currentSlot() == this) {
        currentSlot() = nullptr;
        MagicState::shared().setStage(std::nullopt);
    }
    if (leavingSlot() == this) {
        leavingSlot() = nullptr;
        // By now a show or a newer overlay may have set its own stage, and an old overlay
        // finishing its fade must not wipe it.
        if (!MagicShow::current() && !current()) MagicState::shared().setStage(std::nullopt);
    }
    deleteLater();
}

// Starts the fade; step() dismisses the overlay 0.6 later and then runs the callback. With a
// callback the key filter stays on through the fade, so Esc can still stop the work; without one
// it goes at once. Calls made once a fade has begun are ignored, their callbacks included.
void MagicThinking::leave(std::function<void()> done) {
    if (leaveDone_ || fading()) return;
    fadeFrom = overlayTime();
    leaveDone_ = std::move(done);
    if (!leaveDone_) removeMonitor();
}

// The dim, scans and hint fade as in leave(), but the ghosts stay until the real clips arrive in
// their places. Moving to the leaving slot empties current() while this object keeps stepping.
void MagicThinking::handOver() {
    if (leaveDone_ || fading()) return;
    fadeFrom = overlayTime();
    handedOver = true;
    removeMonitor();
    if (currentSlot() == this) {
        currentSlot() = nullptr;
        leavingSlot() = this;
    }
}

// --- Stages and targets -------------------------------------------------------------------------------

TimelineCanvas* MagicThinking::canvas() const { return model_ ? MagicShow::canvasFor(*model_) : nullptr; }

void MagicThinking::advanceStage(Stage s) {
    // Stamped even if the stage does not change: each report of work puts off the automatic move
    // to thinking in step().
    lastEvent = clock_.now();
    // Stages only move forward, which relies on the enumerators standing in the order looking,
    // analyzing, thinking. A late report of an earlier stage changes nothing.
    if (!fading() && stage < s) {
        stage = s;
        MagicState::shared().setStage(stageName(s));
    }
}

// Falls back to a guessed place when the viewer has no anchor. A window 1400 wide gives a width of
// 760, and one of 700 gives the floor of 200.
QRectF MagicThinking::viewerRect() const {
    if (auto viewer = anchorRect(QStringLiteral("viewer"))) return *viewer;
    if (!host_) return {300, 80, 560, 360};
    return {300, 80, std::max(host_->width() - 640.0, 200.0), 360};
}

std::optional<QRectF> MagicThinking::magicButtonRect() const { return anchorRect(QStringLiteral("magicButton")); }

// No filter means every asset, while an empty set means none. Items without an anchor are skipped;
// the others are cut to the visible part of the library when its frame is known.
std::vector<QRectF> MagicThinking::libraryTargets(const std::optional<std::set<Uuid>>& filter) const {
    std::vector<QRectF> out;
    if (!model_) return out;
    const std::optional<QRectF> container = libraryContainer();
    for (const MediaAsset& asset : model_->project().assets) {
        if (filter && !filter->count(asset.id)) continue;
        const auto item = anchorRect(itemKey(asset.id));
        if (!item) continue;
        if (!container) {
            out.push_back(*item);
        } else if (const auto part = visiblePart(*item, *container, 0)) {
            out.push_back(*part);
        }
    }
    return out;
}

std::optional<QRectF> MagicThinking::libraryItemRect(const Uuid& asset) const {
    const auto item = anchorRect(itemKey(asset));
    if (!item) return std::nullopt;
    if (const auto container = libraryContainer()) return visiblePart(*item, *container, 0);
    return item;
}

void MagicThinking::refreshLibraryTargets() {
    lastEvent = clock_.now();
    // Past the looking stage the targets come from markAnalyzing(), and refreshing here would
    // throw its clips and viewer away.
    if (model_ && stage == Stage::looking) targets = libraryTargets(std::nullopt);
}

// Replaces the targets with the visible parts of the clips, the matching library items and the
// viewer. It does nothing more if the stage has already reached thinking, or if a fade kept it
// from advancing.
void MagicThinking::markAnalyzing(const std::optional<std::set<Uuid>>& filter) {
    advanceStage(Stage::analyzing);
    if (!model_ || stage != Stage::analyzing) return;
    std::vector<QRectF> found;
    if (TimelineCanvas* c = canvas()) {
        const QRectF visible = c->visibleRectInWindow();
        const Project& live = model_->project();
        // Built once and passed to each lookup, so the timeline is not laid out again for every
        // clip.
        const TimelineLayout layout(live, model_->view().rowHeight());
        for (const Clip& clip : live.clips) {
            const bool picture = clip.kind == ClipKind::video || clip.kind == ClipKind::image;
            // The filter holds back only video and image clips that name an asset; other kinds,
            // and clips without an asset, remain targets.
            if (filter && picture && clip.assetID && !filter->count(*clip.assetID)) continue;
            const auto rect = c->clipRectInWindow(clip, layout);
            if (!rect) continue;
            if (const QRectF part = *rect & visible; !part.isEmpty()) found.push_back(part);
        }
    }
    for (const QRectF& item : libraryTargets(filter)) found.push_back(item);
    found.push_back(viewerRect());
    targets.clear();
    // Size is tested last, so clips and the viewer pass the same threshold that library items have
    // already met.
    std::copy_if(found.begin(), found.end(), std::back_inserter(targets), bigEnough);
}

// Points the scan at one asset. Its first clip on the timeline wins if at least 60% of it is
// visible; otherwise its library item is used, and if neither shows, nothing is scanned.
void MagicThinking::focus(const Uuid& asset) {
    if (stage == Stage::looking) markAnalyzing(std::nullopt);
    lastEvent = clock_.now();
    if (fading()) return;
    std::optional<QRectF> rect;
    if (TimelineCanvas* c = canvas()) {
        const Project& live = model_->project();
        const auto clip = std::find_if(live.clips.begin(), live.clips.end(),
                                       [&](const Clip& k) { return k.assetID == asset; });
        if (clip != live.clips.end())
            if (const auto r = c->clipRectInWindow(*clip, live)) rect = visiblePart(*r, c->visibleRectInWindow(), 0.6);
    }
    if (!rect) rect = libraryItemRect(asset);
    if (!rect) return;
    // stepScans() starts no scans while thinking, so a queued rect would never be taken; it is
    // scanned at once instead. Before that stage the queue keeps the scans spaced out.
    if (stage == Stage::thinking) {
        startScan(*rect);
    } else {
        focusQueue.push_back(*rect);
    }
}

// --- Scans --------------------------------------------------------------------------------------------

void MagicThinking::startScan(const QRectF& rect) {
    Scan scan;
    scan.rect = rect;
    scan.start = overlayTime();
    // Wider rects take longer, within limits, and a random factor keeps neighbours out of step. A
    // width of 100 is raised to 0.8 and lasts 0.8 to 1.2 seconds; a width of 560 is held at 1.6
    // and lasts 1.6 to 2.4.
    scan.sweep = std::clamp(rect.width() / 220, 0.8, 1.6) * std::uniform_real_distribution<double>(1.0, 1.5)(random);
    // The viewer's scan uses the same cap as the brackets paint() keeps around the viewer, so the
    // two sets lie on top of each other.
    scan.cap = rect == viewerRect() ? 6 : 3;
    scans.push_back(scan);
    lastScan = scan.start;
}

// Starts at most one scan per frame, then ages them all. Scans already running go on through a
// fade or into the thinking stage, dimmed by alpha.
void MagicThinking::stepScans(double t, double alpha) {
    const auto active = static_cast<std::size_t>(
        std::count_if(scans.begin(), scans.end(), [&](const Scan& s) { return s.start + s.sweep > t; }));
    const std::size_t n = targets.size();
    // The test is made before adding one, so 4 targets allow 3 sweeps at once and 10 or more allow
    // 6. With a single target the next sweep waits for the last to end. The 0.18 gap keeps scans
    // from starting together.
    const bool may = !fading() && stage != Stage::thinking && active <= std::min<std::size_t>(n / 2, 5) && t > 0.25 &&
                     t - lastScan > 0.18;
    // Requested rects go before random picks, oldest first.
    if (may && !focusQueue.empty()) {
        const QRectF rect = focusQueue.front();
        focusQueue.erase(focusQueue.begin());
        startScan(rect);
    } else if (may && n > 0) {
        // Rects are compared exactly. A scan whose brackets are still fading counts too, so a rect
        // is not picked again while it is marked.
        const auto scanned = [&](const QRectF& r) {
            return std::any_of(scans.begin(), scans.end(), [&](const Scan& s) { return s.rect == r; });
        };
        std::vector<QRectF> candidates;
        for (const QRectF& r : targets)
            if (!scanned(r) && std::find(recent.begin(), recent.end(), r) == recent.end()) candidates.push_back(r);
        // When all free targets were scanned lately, the memory is ignored and any free one will
        // do.
        if (candidates.empty())
            for (const QRectF& r : targets)
                if (!scanned(r)) candidates.push_back(r);
        if (!candidates.empty()) {
            const QRectF pick = candidates[std::uniform_int_distribution<std::size_t>(0, candidates.size() - 1)(random)];
            startScan(pick);
            const std::size_t held = recent.size();
            recent.push_back(pick);
            // The memory settles at two thirds of the targets: with 9 targets, the seventh pick
            // pushes out the first. Keeping it below the full count leaves fresh candidates to
            // choose from.
            if (held >= (n < 2 ? 1 : 2 * n / 3)) recent.erase(recent.begin());
        }
    }
    for (Scan& s : scans) {
        const double p = (t - s.start) / s.sweep;
        const double over = std::max(0.0, t - s.start - s.sweep);
        s.progress = std::clamp(p, 0.0, 1.0);
        s.boxOpacity = (p < 1 ? 1 : std::max(0.0, 1 - over / 0.3)) * alpha;
        // The brackets fade in over 0.15, hold for 0.25 after the sweep and then fade over 0.3,
        // outlasting the box. At 0.4 past the sweep the box is gone and the brackets are at half.
        s.bracketOpacity = std::clamp(1 - (over - 0.25) / 0.3, 0.0, 1.0) * std::min((t - s.start) / 0.15, 1.0) * alpha;
    }
    // 0.55 is the brackets' hold of 0.25 plus their fade of 0.3; a shorter limit would cut them
    // off while still visible.
    std::erase_if(scans, [&](const Scan& s) { return t > s.start + s.sweep + 0.55; });
}

// --- Ghosts -------------------------------------------------------------------------------------------

void MagicThinking::showGhosts(const Project& project) {
    // Can be called again as a plan grows: ghosts already shown keep their birth times, and only
    // new places are added.
    advanceStage(Stage::thinking);
    TimelineCanvas* c = canvas();
    if (fading() || !c) return;
    // One copy shared by all ghosts of this call. It keeps alive the clips that the pointers below
    // refer to, and stepGhosts() lays out each ghost against it.
    auto shared = std::make_shared<const Project>(project);
    const TimelineLayout layout(*shared, model_->view().rowHeight());
    // Only what the plan adds: the clips of the edit on the timeline are already drawn there.
    std::unordered_set<Uuid> onTimeline;
    for (const Clip& clip : model_->project().clips) onTimeline.insert(clip.id);
    // Linked audio goes last, so the clip it is linked to has already stored its birth time in
    // linkBorn.
    std::vector<const Clip*> ordered;
    for (const Clip& clip : shared->clips)
        if (!isLinkedAudio(clip) && !onTimeline.count(clip.id)) ordered.push_back(&clip);
    for (const Clip& clip : shared->clips)
        if (isLinkedAudio(clip) && !onTimeline.count(clip.id)) ordered.push_back(&clip);
    const double t = overlayTime();
    for (const Clip* clip : ordered) {
        std::string key = ghostKey(*clip);
        if (std::find(ghostKeys.begin(), ghostKeys.end(), key) != ghostKeys.end()) continue;
        const auto rect = c->clipRectInWindow(*clip, layout);
        // The key is not recorded for a skipped clip, so a later call can still show it once it
        // has a usable width.
        if (!rect || rect->width() <= 3) continue;
        ghostKeys.push_back(std::move(key));
        double born = 0;
        // Linked audio is born together with its partner, so both outlines draw in step instead of
        // one after the other.
        const auto linked = isLinkedAudio(*clip) && clip->linkID ? linkBorn.find(*clip->linkID) : linkBorn.end();
        if (linked != linkBorn.end()) {
            born = linked->second;
        } else if (ghosts.empty()) {
            born = std::max(0.12, t);
        } else {
            double latest = 0;
            for (const Ghost& g : ghosts) latest = std::max(latest, g.born);
            // Ghosts appear one by one, 0.12 apart: three added at time 1 are born at 1, 1.12 and
            // 1.24. A later batch queues behind the latest birth if that still lies ahead.
            born = std::max(t, latest + 0.12);
        }
        Ghost ghost;
        ghost.clip = *clip;
        ghost.project = shared;
        ghost.born = born;
        if (!isLinkedAudio(*clip) && clip->linkID) linkBorn[*clip->linkID] = born;
        ghosts.push_back(std::move(ghost));
    }
}

// The time left until the last outline is fully drawn, 0.7 after its birth. With the latest birth
// at 1.24 and the time at 1.1 it is 0.84; with no ghosts it is the full 0.7.
double MagicThinking::ghostWait() const {
    const double t = overlayTime();
    double latest = t;
    if (!ghosts.empty()) {
        latest = ghosts.front().born;
        for (const Ghost& g : ghosts) latest = std::max(latest, g.born);
    }
    return std::max(0.0, latest + 0.7 - t);
}

void MagicThinking::stepGhosts(double t, double alpha) {
    if (handedOver) {
        const bool showing = MagicShow::current() != nullptr;
        for (Ghost& g : ghosts) {
            if (g.landed) continue;
            // With no show running no more clips will arrive, so the remaining ghosts count as
            // landed and can fade; otherwise the overlay would wait for them forever.
            if (!showing) {
                g.landed = t;
                continue;
            }
            if (!model_) continue;
            // A ghost has landed when a live clip lies on its track with start and duration within
            // 0.02. Ids are not compared, so only the place matters.
            for (const Clip& live : model_->project().clips)
                if (live.trackID == g.clip.trackID && std::abs(live.start - g.clip.start) <= 0.02 &&
                    std::abs(live.duration - g.clip.duration) <= 0.02) {
                    g.landed = t;
                    break;
                }
        }
    }
    TimelineCanvas* c = canvas();
    // One layout per project the ghosts were made in, for this frame.
    const Project* laidOut = nullptr;
    std::optional<TimelineLayout> layout;
    for (Ghost& g : ghosts) {
        if (c) {
            if (laidOut != g.project.get()) {
                layout.emplace(*g.project, model_->view().rowHeight());
                laidOut = g.project.get();
            }
            if (const auto rect = c->clipRectInWindow(g.clip, *layout)) {
                g.frame = rect->adjusted(1, 3, -1, -3);
                // The outline is kept relative to the frame's corner, so scrolling only moves the
                // frame and the path is rebuilt just when the size changes.
                if (g.frame.size() != g.size) {
                    g.size = g.frame.size();
                    QPainterPath path;
                    const double w = g.size.width(), h = g.size.height();
                    path.addRoundedRect(QRectF(0, 0, w, h), std::min(w * 0.5, 6.0), std::min(h * 0.5, 6.0));
                    const QList<QPolygonF> polygons = path.toSubpathPolygons();
                    g.outline = polygons.isEmpty() ? QPolygonF() : polygons.front();
                    // Entry k is the distance along the outline to point k, starting from 0.
                    // paint() uses it to find where a partly drawn outline ends.
                    g.lengths.assign(1, 0.0);
                    for (qsizetype k = 1; k < g.outline.size(); ++k)
                        g.lengths.push_back(g.lengths.back() + QLineF(g.outline[k - 1], g.outline[k]).length());
                    ++g.rebuilds;
                }
            }
        }
        g.progress = std::clamp((t - g.born) / 0.7, 0.0, 1.0);
        // After the hand-over a ghost ignores the overlay's alpha: it stays at full strength until
        // it lands, then fades over 0.3.
        const double o = handedOver ? std::max(0.0, 1 - (t - g.landed.value_or(t)) / 0.3) : alpha;
        g.strokeOpacity = o;
        // The fill waits for 60% of the outline and reaches full strength with it; at a progress
        // of 0.8 it is at half.
        g.fillOpacity = std::max(0.0, (g.progress - 0.6) / 0.4) * o;
    }
}

// --- The frame ----------------------------------------------------------------------------------------

namespace {

QRectF hintRect(double width, double height, double scale) {
    const QPointF centre(width * 0.5, height - 26);
    return {centre.x() - 70 * scale, centre.y() - 11 * scale, 140 * scale, 22 * scale};
}

}  // namespace

// Works out all the state for one frame and asks for a repaint; paint() only reads the result.
// Dismissal comes last, since it drops the overlay that the earlier steps use.
void MagicThinking::step() {
    if (dismissed_) return;
    // A closed editor window takes the overlay down.
    if (!host_ || !host_->isVisible()) {
        dismiss();
        return;
    }
    if (overlay_ && overlay_->geometry() != host_->rect()) overlay_->setGeometry(host_->rect());
    const double now = clock_.now();
    // Bounded so that a stall cannot make the dot field jump in; everything else follows t
    // directly.
    const double dt = std::clamp(now - last, 1.0 / 240, 1.0 / 30);
    last = now;
    const double t = now - t0;
    double alpha = 1;
    if (!fading()) {
        // After 2.5 seconds without a report, and with no requested scan waiting, analysis is
        // taken to have turned into thinking.
        if (stage == Stage::analyzing && now - lastEvent > 2.5 && focusQueue.empty()) advanceStage(Stage::thinking);
    } else {
        alpha = std::max(0.0, 1 - (t - *fadeFrom) / 0.6);
    }
    // Anchors are read once per frame and kept, so painting and stepping agree on where the viewer
    // and button are.
    notes_.t = t;
    notes_.alpha = alpha;
    notes_.viewer = viewerRect();
    notes_.button = magicButtonRect();

    const double dimBefore = dimOpacity;
    dimOpacity = std::min(t / 0.35, 1.0) * alpha;
    // Falls from 1 to 0 in the 0.45 after a blocked input. Halfway through, the hint is scaled by
    // 1.04, and at the end it is back to its plain size.
    const double k = std::max(0.0, 1 - (t - nudged) / 0.45);
    hintScale = 1 + 0.08 * std::sin(M_PI * std::min((t - nudged) / 0.45, 1.0)) * k;
    hintTextAlpha = 0.75 + 0.25 * k;
    // The hint normally appears between 0.6 and 1.0, but a nudge shows it at once.
    hintOpacity = std::max(k, std::clamp((t - 0.6) / 0.4, 0.0, 1.0)) * alpha;

    stepScans(t, alpha);

    const double target = stage == Stage::thinking ? 1 : 0;
    const double rate = target > fieldAlpha ? 1.2 : 3.0;
    // Closes a share of the remaining gap each frame: at 60 frames a second about 2% on the way
    // in, so the field eases in without a fixed end time.
    fieldAlpha += (target - fieldAlpha) * std::min(dt * rate, 1.0);
    fieldFrame = notes_.viewer;
    if (fieldAlpha > 0.01) {
        field.time = t;
        field.tint = color;
        fieldImage = field.image(fieldFrame.size(), host_->devicePixelRatioF());
        ++fieldDraws;
    } else if (!fieldImage.isNull()) {
        fieldImage = QImage();
    }

    stepGhosts(t, alpha);
    endFrame(dimOpacity != dimBefore);

    if (fading()) {
        const double faded = now - t0 - *fadeFrom;
        if (handedOver) {
            // Waits 0.3 past each landing, the length of the ghosts' own fade in stepGhosts().
            // With no ghosts this holds at once and the 0.6 fade decides alone.
            const bool landed = std::all_of(ghosts.begin(), ghosts.end(),
                                            [&](const Ghost& g) { return g.landed && *g.landed + 0.3 <= t; });
            if (faded >= 0.6 && landed) dismiss();
        } else if (faded >= 0.6) {
            // The callback is taken out first and run after dismissal, so it finds this overlay
            // gone from the slots and may begin another.
            auto done = std::exchange(leaveDone_, nullptr);
            dismiss();
            if (done) done();
        }
    }
}

// The padding covers what is drawn outside each rect, such as brackets 1.5 out with their pen. The
// dim is left out because a change in its opacity repaints the whole overlay.
QRegion MagicThinking::paintedRegion() const {
    QRegion region;
    if (!host_) return region;
    const double w = host_->width(), h = host_->height();
    if (hintOpacity > 0) region += hintRect(w, h, hintScale).adjusted(-2, -2, 2, 2).toAlignedRect();
    for (const Scan& s : scans) region += s.rect.adjusted(-3, -3, 3, 3).toAlignedRect();
    if (!fieldImage.isNull()) region += fieldFrame.toAlignedRect();
    for (const Ghost& g : ghosts)
        if (!g.frame.isEmpty()) region += g.frame.adjusted(-2, -2, 2, 2).toAlignedRect();
    return region;
}

void MagicThinking::endFrame(bool whole) {
    if (!overlay_) return;
    const QRegion now = paintedRegion();
    if (whole) {
        overlay_->update();
    } else {
        // Last frame's region is included so that whatever moved or ended is wiped from its old
        // place.
        overlay_->update(lastRegion_ + now);
    }
    lastRegion_ = now;
}

void MagicThinking::paint(QPainter& painter) const {
    if (!host_) return;
    const FrameNotes& notes = notes_;
    const double w = host_->width(), h = host_->height();
    // Dim, with the Magic button left clear.
    if (dimOpacity > 0) {
        QPainterPath dim;
        // With odd-even filling, the rounded rect inside the large one becomes a hole; winding
        // fill would cover the button.
        dim.setFillRule(Qt::OddEvenFill);
        dim.addRect(QRectF(0, 0, w, h));
        if (notes.button) {
            const double r = notes.button->height() * 0.5 + 3;
            dim.addRoundedRect(notes.button->adjusted(-3, -3, 3, 3), r, r);
        }
        painter.setOpacity(dimOpacity);
        painter.fillPath(dim, black(0.45));
    }
    // The dot field over the viewer.
    if (!fieldImage.isNull() && fieldAlpha * notes.alpha > 0) {
        painter.setOpacity(fieldAlpha * notes.alpha);
        painter.drawImage(fieldFrame, fieldImage);
    }
    // Ghosts: a faint fill and the dashed outline drawn up to its progress.
    for (const Ghost& g : ghosts) {
        if (g.frame.isEmpty() || g.outline.size() < 2) continue;
        painter.save();
        // Outline points are relative to the frame's corner, so the painter is moved there; save
        // and restore keep that from shifting what follows.
        painter.translate(g.frame.topLeft());
        if (g.fillOpacity > 0) {
            painter.setOpacity(g.fillOpacity);
            QPainterPath fill;
            fill.addRoundedRect(QRectF(QPointF(0, 0), g.size), 6, 6);
            painter.fillPath(fill, white(0.06));
        }
        if (g.strokeOpacity > 0 && g.progress > 0) {
            // Whole segments are taken up to this length, then part of the next. With distances 0,
            // 10 and 30 at half progress the target is 15: point 1 is kept, and the line ends a
            // quarter of the way to point 2.
            const double total = g.lengths.back() * g.progress;
            QPolygonF part;
            part << g.outline[0];
            for (qsizetype k = 1; k < g.outline.size(); ++k) {
                const double at = g.lengths[static_cast<std::size_t>(k)];
                if (at <= total) {
                    part << g.outline[k];
                    continue;
                }
                const double before = g.lengths[static_cast<std::size_t>(k) - 1];
                const double f = at > before ? (total - before) / (at - before) : 0;
                part << g.outline[k - 1] + (g.outline[k] - g.outline[k - 1]) * f;
                break;
            }
            QPen pen(white(0.65), 1.5);
            // Qt measures dashes in pen widths, hence the division by 1.5: dashes of 7 and gaps of
            // 6, which the offset moves along by 24 a second.
            pen.setDashPattern({7 / 1.5, 6 / 1.5});
            pen.setDashOffset(-24 * notes.t / 1.5);
            painter.setOpacity(g.strokeOpacity);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(part);
        }
        painter.restore();
    }
    // Scans: the swept box, its bar and its corner brackets.
    for (const Scan& s : scans) {
        if (s.boxOpacity > 0) {
            painter.setOpacity(s.boxOpacity);
            painter.fillRect(QRectF(s.rect.left(), s.rect.top(), s.progress * s.rect.width(), s.rect.height()), white(0.07));
            painter.fillRect(QRectF(s.rect.left() + s.progress * s.rect.width() - 0.75, s.rect.top(), 1.5, s.rect.height()),
                             white(0.8));
        }
        if (s.bracketOpacity > 0) {
            painter.setOpacity(s.bracketOpacity);
            painter.strokePath(bracketsPath(s.rect, s.cap), QPen(white(0.75), 1));
        }
    }
    // The viewer's brackets.
    if (dimOpacity > 0) {
        painter.setOpacity(dimOpacity);
        painter.strokePath(bracketsPath(notes.viewer, 6), QPen(white(0.75), 1));
    }
    // The hint, low in the middle.
    if (hintOpacity > 0) {
        const QRectF box = hintRect(w, h, hintScale);
        painter.save();
        painter.setOpacity(hintOpacity);
        // Scaling about the centre makes the pulse grow evenly. The fixed 140 by 22 box below must
        // match hintRect(), or the repainted region no longer fits the hint.
        painter.translate(box.center());
        painter.scale(hintScale, hintScale);
        QPainterPath back;
        back.addRoundedRect(QRectF(-70, -11, 140, 22), 11, 11);
        painter.fillPath(back, black(0.7));
        painter.setFont(interfaceFont(11, QFont::Medium));
        painter.setPen(white(hintTextAlpha));
        painter.drawText(QRectF(-70, -7, 140, 15), Qt::AlignCenter, QStringLiteral("Press esc to cancel"));
        painter.restore();
    }
    painter.setOpacity(1);
}

// --- Dot field ----------------------------------------------------------------------------------------

double DotField::spacing(QSizeF size) { return std::max(std::min(size.width(), size.height()) / 55, 6.0); }

// Brightness of a dot from 0 to 1. The three wave weights add up to 1, so p stays within -1 and 1
// and the power never gets a negative base. Waves alone reach at most 0.65; a glow adds more
// within 13% of the longer side, and the sum is capped.
double DotField::energy(double x, double y, QSizeF size) const {
    const double W = size.width(), H = size.height();
    const double ny = y / H * 3.2, nx = x / W * 4;
    const double A = ny - 0.44 * time, B = nx + 0.6 * time;
    const double p = 0.5 * std::sin(std::sin(1.3 * A) + 1.7 * B) + 0.3 * std::sin(2.1 * A - 0.6 * B) +
                     0.2 * std::sin(0.9 * (A + B));
    const double v = 0.65 * std::min(1.0, 1.2 * std::pow(0.5 * p + 0.5, 2.6));
    double g = 0;
    const double R = std::max(W, H) * 0.13;
    for (const QPointF& glow : glows) g = std::max(g, 1 - std::hypot(x - glow.x(), y - glow.y()) / R);
    return std::min(1.0, v + (1 - 0.5 * v) * 0.7 * g * g);
}

namespace {

// The tint blended with white at 0.55, as sRGB components; black for a tint that has no colour.
std::array<double, 3> dotBase(const QColor& tint) {
    if (!tint.isValid()) return {0, 0, 0};
    const QColor srgb = tint.toRgb();
    return {srgb.redF() + (1 - srgb.redF()) * 0.55, srgb.greenF() + (1 - srgb.greenF()) * 0.55,
            srgb.blueF() + (1 - srgb.blueF()) * 0.55};
}

}  // namespace

// More energy moves the colour towards white, red fastest and blue slowest, and lifts opacity from
// 0.05 to 0.65. image() repeats this formula inline, so a change must be made in both.
QColor DotField::dotColor(double e) const {
    const auto [r0, g0, b0] = dotBase(tint);
    return QColor::fromRgbF(static_cast<float>(r0 + (1 - r0) * 0.5 * e), static_cast<float>(g0 + (1 - g0) * 0.4 * e),
                            static_cast<float>(b0 + (1 - b0) * 0.3 * e), static_cast<float>(0.05 + 0.6 * e));
}

QImage DotField::image(QSizeF size, double scale) const {
    // Rounded up and at least 1, so the image covers the full size and is never null for an empty
    // rect.
    const int pw = std::max(1, static_cast<int>(std::ceil(size.width() * scale)));
    const int ph = std::max(1, static_cast<int>(std::ceil(size.height() * scale)));
    QImage out(pw, ph, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(scale);
    if (size.width() <= 10 || size.height() <= 10) {
        out.fill(Qt::transparent);
        return out;
    }
    out.fill(black(0.22));
    const double s = spacing(size);
    // The base colour is the same for every dot, so it is worked out once outside the loops.
    const auto [r0, g0, b0] = dotBase(tint);
    // Each dot is laid into the pixels by hand: coverage from the distance to its centre, blended over.
    for (double y = s / 2; y < size.height(); y += s) {
        for (double x = s / 2; x < size.width(); x += s) {
            const double e = energy(x, y, size);
            const double r = radius(e, s) * scale;
            const double a = 0.05 + 0.6 * e;
            // The channels are multiplied by the dot's opacity because the image format stores
            // premultiplied pixels.
            const double cr = (r0 + (1 - r0) * 0.5 * e) * a * 255, cg = (g0 + (1 - g0) * 0.4 * e) * a * 255,
                         cb = (b0 + (1 - b0) * 0.3 * e) * a * 255, ca = a * 255;
            const double cx = x * scale, cy = y * scale;
            // Half a pixel beyond the radius gives a soft edge one pixel wide: coverage is full up
            // to r - 0.5 and falls to nothing at r + 0.5.
            const double reach = r + 0.5;
            // The box is clamped to the image, since pixels are written straight into the scan
            // line without bounds checks.
            const int x0 = std::max(0, static_cast<int>(cx - reach));
            const int x1 = std::min(pw - 1, static_cast<int>(cx + reach));
            const int y0 = std::max(0, static_cast<int>(cy - reach));
            const int y1 = std::min(ph - 1, static_cast<int>(cy + reach));
            for (int py = y0; py <= y1; ++py) {
                auto* line = reinterpret_cast<QRgb*>(out.scanLine(py));
                const double dy = py + 0.5 - cy;
                for (int px = x0; px <= x1; ++px) {
                    const double dx = px + 0.5 - cx;
                    const double d2 = dx * dx + dy * dy;
                    if (d2 >= reach * reach) continue;
                    const double k = std::min(1.0, reach - std::sqrt(d2));
                    // Source-over blending: the dot adds its share and the pixel beneath keeps the
                    // rest. A white dot of opacity 0.5 at full coverage over an empty pixel gives
                    // 127.5, rounded to 128.
                    const double keep = 1 - a * k;
                    const QRgb under = line[px];
                    const auto mix = [&](int channel, double source) {
                        return std::min(255, static_cast<int>(source * k + channel * keep + 0.5));
                    };
                    line[px] = qRgba(mix(qRed(under), cr), mix(qGreen(under), cg), mix(qBlue(under), cb),
                                     mix(qAlpha(under), ca));
                }
            }
        }
    }
    return out;
}

void DotField::paint(QPainter& painter, QSizeF size) const {
    if (size.width() <= 10 || size.height() <= 10) return;
    // The image is rendered at the target device's pixel ratio, so dots stay sharp on dense
    // screens.
    painter.drawImage(QRectF(QPointF(0, 0), size), image(size, painter.device()->devicePixelRatioF()));
}

}  // namespace lumivane
