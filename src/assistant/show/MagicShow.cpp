// MagicShow: the show object, its start, clock, input filter, lookups and revert.
#include "assistant/show/MagicShow.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <string>

#include "assistant/MagicState.h"
#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"
#include "editor/EditorModel.h"
#include "editor/SourcePreviewState.h"
#include "model/ProjectQueries.h"
#include "platform/color/GradeCubeCache.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

QString afterList(const std::vector<int>& after) {
    QStringList items;
    for (const int k : after) items << QString::number(k);
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}  // namespace

MagicShow::MagicShow(EditorModel& model, const MagicPlan& plan, QWidget* window, TimelineCanvas* canvas,
                     std::optional<QPointF> clickPoint, std::optional<Performer> performer,
                     HostClock clock)
    : QObject(&model),
      click(clickPoint),
      model_(model),
      plan_(performer ? plan : plan.splitPerClip()),
      window_(window),
      canvas_(canvas),
      performer_(std::move(performer)),
      clock_(std::move(clock)) {
    t0 = clock_.now();
    if (launchedWith("--magic")) {
        QStringList given, stored;
        for (const MagicTask& task : plan.tasks) given << stepLabel(task.edit);
        for (const MagicTask& task : plan_.tasks) stored << stepLabel(task.edit) + QLatin1Char('<') + afterList(task.after);
        const QString line = QStringLiteral("MAGIC STEPS ") + given.join(QStringLiteral(", ")) + QStringLiteral(" -> ") +
                             stored.join(QStringLiteral(", ")) + QLatin1Char('\n');
        std::fputs(line.toUtf8().constData(), stderr);
    }
}

MagicShow::~MagicShow() { delete filter_; }

bool MagicShow::launchedWith(const char* argument) const {
    const auto& args = model_.arguments();
    return std::find(args.begin(), args.end(), argument) != args.end();
}

QString MagicShow::stepLabel(const MagicEdit& edit) {
    const QString times(QChar(0x00D7));
    const auto counted = [&](const char* word, std::size_t n) {
        return QString::fromLatin1(word) + times + QString::number(n);
    };
    if (const auto* e = edit.as<MagicEdit::Place>()) return counted("place", e->clips.size());
    if (const auto* e = edit.as<MagicEdit::TrimHead>()) return counted("trimHead", e->ids.size());
    if (const auto* e = edit.as<MagicEdit::TrimTail>()) return counted("trimTail", e->ids.size());
    if (const auto* e = edit.as<MagicEdit::Move>()) return counted("move", e->ids.size());
    if (const auto* e = edit.as<MagicEdit::Blade>()) return counted("blade", e->ids.size());
    if (const auto* e = edit.as<MagicEdit::Remove>())
        return counted("remove", e->ids.size()) + (e->ripple ? QStringLiteral(" ripple") : QString());
    return QString::fromStdString(edit.cardLabel(1));
}

// --- Start -------------------------------------------------------------------------------------------

void MagicShow::start() {
    if (started_ || done_) return;
    started_ = true;
    // A person's gesture still pending (a control that ends itself after a pause) is closed first, as its
    // own undo step: the show's one step then takes back the show and nothing of the person's.
    model_.endLiveEdit();
    if (!performer_) MagicState::shared().setStage(QStringLiteral("Editing"));
    model_.pause();
    model_.setSelection({});
    model_.rebuildSuspended = true;
    // What reached the library since the plan was made (an import, a request) plays along.
    model_.carryLibrary(plan_.base);
    model_.setLiveProject(plan_.base, false);
    // The show's edit is pending from its first frame, also while its cursors are still on their way and
    // nothing has changed yet: an undo, a tool call or a command meanwhile lands the show first (see the
    // connections below) instead of being played over by the next frame.
    model_.openLiveEdit();
    if (performer_) {
        spawn = performer_->start ? *performer_->start : spawnPoint();
    } else {
        startPPS = framePlanOnTimeline(model_, plan_);
        spawn = spawnPoint();
    }
    schedule();
    // The looks' colour cubes, baked before the first frame needs them.
    std::vector<ColorGrade> grades;
    for (const Clip& clip : finalProject.clips)
        if (clip.grade && std::find(grades.begin(), grades.end(), *clip.grade) == grades.end()) grades.push_back(*clip.grade);
    for (const ColorGrade& grade : grades) GradeCubeCache::shared().cubeData(grade);
    // The lock and the frame driver are on from here.
    t0 = clock_.now();
    QPointer<MagicShow> self(this);
    filter_ = new MagicLockFilter(
        [self](const MagicLock::Event& event) {
            using MagicLock::Verdict;
            if (!self || self->done_) return Verdict::pass;
            if (self->performer_) {
                // An outside agent's call plays: every press and key, in any window of the program, only
                // hurries it to its end.
                using Kind = MagicLock::Event::Kind;
                const bool pressOrKey = event.kind == Kind::leftPress || event.kind == Kind::rightPress || event.kind == Kind::key;
                return pressOrKey ? Verdict::blocked : Verdict::pass;
            }
            return magicLockVerdict(event, self->window_.data(), false);
        },
        [] { MagicShow::stop(); },
        [self] {
            if (self && self->performer_) self->hurry();
        });
    buildOverlay();
    // Closing, quitting or opening another document mid-show lands the whole plan first, as the one
    // undo step of the document it was made for: never half of it, never into the next document.
    connect(&model_, &EditorModel::documentWillChange, this, &MagicShow::finish);
    // So does any other change of the project (a menu command, a tool call, an undo): it then applies to
    // the finished edit, and nothing it did is overwritten by the show's next frame.
    connect(&model_, &EditorModel::liveEditWillEnd, this, &MagicShow::finish);
    // A test's hand-moved clock drives its frames by hand too.
    if (!clock_.isManual()) startDriver();
    step();
}

void MagicShow::hurry() {
    const double t = showTime();
    if (t >= workEnd) return;
    skip += workEnd - t;
    for (Agent& agent : agents)
        if (agent.home > workEnd) {
            agent.home = workEnd + 0.02;
            agent.gone = agent.home + 0.42;
        }
    showEnd = workEnd + 0.52;
}

double MagicShow::showTime() const {
    double e = (clock_.now() - t0) * (performer_ ? 4 : 1);
    if (e > quickEnd) e = quickEnd + (e - quickEnd) / pace;
    return e + skip;
}

// --- Geometry ---------------------------------------------------------------------------------------

QPointF MagicShow::spawnPoint() const {
    const double w = window_ ? window_->width() : 0;
    const double h = window_ ? window_->height() : 0;
    if (click && click->x() >= 0 && click->y() >= 0 && click->x() < w && click->y() < h) return *click;
    if (const auto button = MagicAnchors::frame(QStringLiteral("magicButton"))) return QRectF(*button).center();
    return {w - 140, 26};
}

QRectF MagicShow::inspectorArea() const {
    if (const auto inspector = MagicAnchors::frame(QStringLiteral("inspector"))) return QRectF(*inspector);
    const double w = window_ ? window_->width() : 0;
    const double top = canvas_ ? canvas_->visibleRectInWindow().top() : 0;
    return {w - 320, 52, 320, std::max(top - 60, 300.0)};
}

const Clip* MagicShow::clipForID(const Uuid& id) const {
    if (const Clip* live = lumivane::clip(model_.project(), id)) return live;
    const auto found = staged.find(id);
    return found == staged.end() ? nullptr : &found->second;
}

std::optional<QRectF> MagicShow::clipRect(const Clip& clip) const {
    if (!canvas_) return std::nullopt;
    return canvas_->clipRectInWindow(clip, model_.project());
}

std::optional<QRectF> MagicShow::finalClipRect(const Uuid& id) const {
    if (!canvas_) return std::nullopt;
    const Clip* clip = lumivane::clip(finalProject, id);
    if (!clip) return std::nullopt;
    return canvas_->clipRectInWindow(*clip, finalProject);
}

namespace {

std::optional<QRectF> anchorRect(const QString& key) {
    if (const auto r = MagicAnchors::frame(key)) return QRectF(*r);
    return std::nullopt;
}

QString tileKey(const Uuid& id) { return QString::fromStdString(id.string()).toUpper(); }

}  // namespace

// Where the library and its list are, and which of the live project's items the list shows: the same for
// every tile looked up at one moment.
struct MagicShow::LibraryPlaces {
    QRectF library, list;
    std::optional<QRectF> addText;
    int lastShown = -1;                      // the highest index of an item whose tile centre is in the list
    std::unordered_map<Uuid, int> index;     // the live project's items by id

    explicit LibraryPlaces(const Project& live) {
        library = anchorRect(QStringLiteral("library")).value_or(QRectF(0, 80, 250, 400));
        addText = anchorRect(QStringLiteral("addText"));
        list = anchorRect(QStringLiteral("libraryList"))
                   .value_or(QRectF(library.left(), library.top() + 80, library.width(), library.height() - 80));
        for (std::size_t i = 0; i < live.assets.size(); ++i) {
            const Uuid& id = live.assets[i].id;
            index.try_emplace(id, static_cast<int>(i));
            if (const auto tile = anchorRect(tileKey(id)); tile && list.contains(tile->center()))
                lastShown = static_cast<int>(i);
        }
    }

    QRectF tile(const std::optional<Uuid>& asset) const {
        if (!asset) return addText ? *addText : QRectF(library.right() - 90, library.top() + 10, 26, 26);
        bool below = false;
        if (const auto tile = anchorRect(tileKey(*asset))) {
            if (list.contains(tile->center())) return *tile;
            below = tile->center().y() > list.center().y();
        } else {
            const auto mine = index.find(*asset);
            below = lastShown < (mine == index.end() ? 0 : mine->second);
        }
        // The edge of the list towards the tile scrolled out of view.
        return {list.center().x() - 32, below ? list.bottom() - 30 : list.top() + 20, 64, 36};
    }
};

QRectF MagicShow::libraryTileRect(const std::optional<Uuid>& asset) const {
    return LibraryPlaces(model_.project()).tile(asset);
}

MagicShow::Scene MagicShow::scene(const Schedule* during) const {
    Scene s;
    s.canvas = canvas_ ? canvas_->visibleRectInWindow() : QRectF();
    s.inspector = inspectorArea();
    // One layout and one index per project, not one per lookup.
    const double rowHeight = model_.view().rowHeight();
    auto liveLayout = std::make_shared<TimelineLayout>(model_.project(), rowHeight);
    auto liveIndex = std::make_shared<std::unordered_map<Uuid, const Clip*>>(clipsByID(model_.project().clips));
    const Project& final = during ? during->finalProject : finalProject;
    const auto& stagedClips = during ? during->staged : staged;
    auto finalLayout = std::make_shared<TimelineLayout>(final, rowHeight);
    auto finalIndex = std::make_shared<std::unordered_map<Uuid, const Clip*>>(clipsByID(final.clips));
    QPointer<TimelineCanvas> canvas = canvas_;
    s.liveClip = [liveIndex](const Uuid& id) -> const Clip* {
        const auto found = liveIndex->find(id);
        return found == liveIndex->end() ? nullptr : found->second;
    };
    s.clipForID = [liveIndex, &stagedClips](const Uuid& id) -> const Clip* {
        if (const auto found = liveIndex->find(id); found != liveIndex->end()) return found->second;
        const auto found = stagedClips.find(id);
        return found == stagedClips.end() ? nullptr : &found->second;
    };
    s.clipRect = [canvas, liveLayout](const Clip& clip) -> std::optional<QRectF> {
        if (!canvas) return std::nullopt;
        return canvas->clipRectInWindow(clip, *liveLayout);
    };
    s.finalClipRect = [canvas, finalLayout, finalIndex](const Uuid& id) -> std::optional<QRectF> {
        const auto found = finalIndex->find(id);
        if (!canvas || found == finalIndex->end()) return std::nullopt;
        return canvas->clipRectInWindow(*found->second, *finalLayout);
    };
    s.x = [canvas](double t) {
        return canvas ? canvas->xForTime(t) + canvas->visibleRectInWindow().left() : 0.0;
    };
    auto library = std::make_shared<std::optional<LibraryPlaces>>();
    s.libraryTile = [this, library](const std::optional<Uuid>& asset) {
        if (!*library) library->emplace(model_.project());
        return (*library)->tile(asset);
    };
    return s;
}

std::pair<QPointF, QPointF> MagicShow::targetPoints(const MagicEdit& edit) {
    return targetPoints(edit, scene(nullptr), cards, cardSize);
}

std::pair<QPointF, QPointF> MagicShow::grabRelease(int index, bool keep) {
    Slot& slot = showSlots.at(static_cast<std::size_t>(index));
    if (slot.grab && slot.release) return {*slot.grab, *slot.release};
    const auto points = targetPoints(slot.edit);
    if (keep) slot.grab = points.first, slot.release = points.second;
    return points;
}

void MagicShow::schedule() {
    const ScheduleInput input{spawn, inspectorArea(), performer_ ? &*performer_ : nullptr};
    // The live project stays the plan's base while the schedule is made: one scene serves every task.
    std::optional<Scene> shared;
    const Schedule* building = nullptr;
    Schedule made = planSchedule(plan_, input, [&](const MagicEdit& edit, Schedule& sofar) {
        if (!shared || building != &sofar) shared = scene(&sofar), building = &sofar;
        return targetPoints(edit, *shared, sofar.cards, sofar.cardSize);
    });
    finalProject = std::move(made.finalProject);
    staged = std::move(made.staged);
    cardSize = made.cardSize;
    cardSlots = made.cardSlots;
    few = made.few;
    agents = std::move(made.agents);
    cards = std::move(made.cards);
    showSlots = std::move(made.showSlots);
    order = std::move(made.order);
    workEnd = made.workEnd;
    showEnd = made.showEnd;
    backdropSpan = made.backdropSpan;
    quickEnd = made.quickEnd;
    pace = made.pace;
}

// --- Revert -----------------------------------------------------------------------------------------

void MagicShow::revert() {
    if (done_) return;
    done_ = true;
    // The frame driver and the input filter go now (the filter may be the caller).
    stopDrivers();
    onFinish = nullptr;
    model_.cancelLiveEdit();
    model_.sourcePreview().clear();
    if (canvas_) canvas_->setMagicMarks(MagicMarks{});
    model_.rebuildSuspended = false;
    model_.scheduleRebuild();
    if (current() == this) setCurrent(nullptr);
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
    if (!(thinkingOverlayUp() && thinkingOverlayUp()())) state.setStage(std::nullopt);
    if (launchedWith("--magic")) {
        const std::string line = "MAGIC STOPPED clips back to " + std::to_string(model_.project().clips.size()) +
                                 ", can undo " + (model_.canUndo() ? "true" : "false") + "\n";
        std::fputs(line.c_str(), stderr);
    }
    deleteLater();
}

}  // namespace lumivane
