#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/MusicAnalysis.h"
#include "assistant/EditDecision.h"
#include "assistant/LocalRecipe.h"
#include "model/MagicGradeKey.h"
#include "model/MagicPlan.h"
#include "model/Project.h"
#include "platform/audio/HostClock.h"
#include "timeline/MagicMarks.h"

class QPainter;
class QRegion;
class QTimer;
class QWidget;

namespace lumivane {

class EditorModel;
class MagicLockFilter;
class MagicState;
class TimelineCanvas;

// The agent show: one MagicPlan played over the editor window as cursors that fly to the clips, panels
// and library items its edits touch, while the edits land on the live project with eased progress. At
// most one show runs at a time (`current()`); it opens a live edit at its start and either ends as one
// undo step or is reverted by a stop, which puts the project back with no undo step.
//
// Coordinates. Every point and rectangle here is in overlay coordinates: the main window's client area,
// origin at its top left, y down, in points (the same as Qt's window coordinates, so views map straight
// into them).
//
// Timing. Everything about the show's timing is settled once, before the first frame, by the schedule
// (`planSchedule`, a plain function of the plan and of where things are on screen); the per-frame step
// only reads it. Show time is the host clock's seconds since the start, × 4 for a performer, slowed by
// `pace` after the opening and moved forward by `skip`.
//
// Thread contract: main thread only. A show is a QObject owned by its editor; `current()` is cleared
// when it stops and the object goes with the next turn of the event loop.
class MagicShow : public QObject {
public:
    // One cursor.
    struct Agent {
        QColor color;
        std::vector<int> slotIndices;  // indices into the show's slots, in the order given
        QString label;
        double birth = 0;  // show time it is born
        double angle = 0;  // its phase (radians) for the hover offset and motion
        double speed = 1;  // travel-speed factor
        double home = 0;   // show time it starts going home
        double gone = 0;   // show time it has vanished by
    };

    // One grade card over the inspector, for one clip.
    struct Card {
        Uuid clip;
        int row = 0;
        std::vector<int> slotIndices;
        std::optional<QRectF> frame;  // computed on first use
        double appear = 0;
        double vanish = 0;
        // Whether its looks and grades have reached the project at show time t: from 0.1 s before it
        // flies off to its clip.
        bool landed(double t) const { return t >= vanish - 0.1; }
    };

    // One scheduled edit: the cursor leaves at travelStart, arrives at start and is done at end.
    struct Slot {
        MagicEdit edit;
        int agent = 0;
        double travelStart = 0;
        double start = 0;
        double end = 0;
        std::optional<QPointF> grab, release, hover;  // latched on first use
    };

    // An outside agent's one live tool call, played with its own cursor.
    struct Performer {
        QString name;
        QColor color;
        std::optional<QPointF> start;               // where its cursor begins
        std::function<void(std::optional<QPointF> last)> done;  // told the cursor's last point, if any
    };

    // What the target points read of the screen, in overlay coordinates.
    struct Scene {
        QRectF canvas;     // the timeline canvas; its centre is the fallback of every lookup
        QRectF inspector;  // the inspector area
        std::function<const Clip*(const Uuid&)> liveClip;        // in the editor's live project
        std::function<const Clip*(const Uuid&)> clipForID;       // live project, then the staged clips
        std::function<std::optional<QRectF>(const Clip&)> clipRect;       // in a layout of the live project
        std::function<std::optional<QRectF>(const Uuid&)> finalClipRect;  // the clip of the final project
        std::function<double(double time)> x;                   // window x of a timeline time
        std::function<QRectF(const std::optional<Uuid>&)> libraryTile;
    };

    // Where a cursor arrives for the edit (grab) and where it lets go (release). Card frames are
    // computed into `cards` on first use.
    static std::pair<QPointF, QPointF> targetPoints(const MagicEdit& edit, const Scene& scene,
                                                    std::map<Uuid, Card>& cards, QSizeF cardSize);

    // The schedule of a plan: everything about the show's timing.
    struct Schedule {
        Project finalProject;                   // the base with every task's edit at full progress
        std::unordered_map<Uuid, Clip> staged;  // each clip as the first intermediate project that holds it
        QSizeF cardSize{290, 106};
        int cardSlots = 4;
        bool few = false;
        std::vector<Agent> agents;
        std::map<Uuid, Card> cards;
        std::vector<Slot> showSlots;
        std::vector<int> order;  // slot indices by start
        double workEnd = 0;
        double showEnd = 0;
        std::pair<double, double> backdropSpan{0, 0};
        double quickEnd = 0;
        double pace = 1;
    };
    struct ScheduleInput {
        QPointF spawn;
        QRectF inspector;
        const Performer* performer = nullptr;
    };
    // The targets of one edit while the schedule is made: it may read the final project, the staged
    // clips and the cards made so far, and store card frames.
    using Targets = std::function<std::pair<QPointF, QPointF>(const MagicEdit&, Schedule&)>;
    // Tasks that wait for a task that is not earlier in the plan wait for nothing in its place: every
    // task plays, and the show lands what committing the plan would.
    // The cursor that takes a task: the earliest arrival; within a microsecond of it, a cursor that has
    // worked before over a fresh one, else the lower index.
    struct Arrival {
        double time = 0;
        bool used = false;
    };
    static std::size_t pickCursor(const std::vector<Arrival>& arrivals);
    static Schedule planSchedule(const MagicPlan& plan, const ScheduleInput& input, const Targets& targets);

    // --- Cursors on screen -----------------------------------------------------------------------------
    // One cursor as a frame shows it: plain values the overlay paints.
    struct AgentFrame {
        bool visible = false;
        QPointF at;            // the arrow's tip
        double opacity = 0;
        double scale = 1;      // pop-in, homing and the pressed 0.88
        bool pressed = false;
        QString tag;           // empty: no tag
        bool menu = false;     // the transition chooser
        QPointF menuAt;
        double menuAlpha = 0;
        bool menuLit = false;
        std::optional<QRectF> ghost;       // the clip it carries
        std::optional<Uuid> ghostAsset;    // whose poster the ghost shows
    };
    // Every cursor at show time t (latching grab, release and hover points as the work reaches them).
    void placeAgents(double t);
    std::vector<AgentFrame> agentFrames;
    double frameTime = 0;  // the show time of the last step
    // Where the overlay paints this frame: cursors, tags, menus, ghosts and shown cards.
    QRegion paintedRegion() const;
    // Paints the frame's layers, bottom to top: cards, ghosts, menus, then each cursor's tag and arrow.
    void paintOverlay(QPainter& painter) const;
    QWidget* overlay() const;
    // The slot's resting point a little above its target, latched on first use.
    QPointF hoverPoint(int slot, const Agent& agent);
    static const QStringList& transitionMenuItems();

    // One grade card as a frame shows it.
    struct CardFrame {
        bool visible = false;
        QPointF centre;
        double scale = 1;
        double opacity = 0;
        double values[3] = {0, 0, 0};  // exposure, contrast, saturation
        QString look;
        bool lookLanded = false;  // the chip names the new look
        bool lookWorking = false; // the chip's border is lit
    };
    // Every card and the backdrop at show time t (computing card frames on first use).
    void placeCards(double t);
    std::map<Uuid, CardFrame> cardFrames;
    double backdropOpacity = 0;
    QString backdropCount;  // "N clip", "N clips" or ""

    // --- Grade cards ---------------------------------------------------------------------------------
    // The name a card gives its clip, read in the plan's final project: "Clip" when the plan deletes it,
    // "Solid", a title's text with line feeds as spaces ("Text" when that is empty), else the media's
    // name ("Missing" without one).
    static QString cardClipName(const Project& final, const Uuid& clip);
    // The look a card starts from, read in the plan's base: "None" without clip, grade or look; a built-in
    // look by its name; a LUT file by its name without folder or extension.
    static QString cardLookName(const Project& base, const Uuid& clip);
    // Where a knob of value v sits on a card of width w: its centre x, the fill from the track's middle
    // to the knob, and the value as the card writes it.
    struct KnobPlace {
        double knobX = 0;
        double fillLeft = 0;
        double fillWidth = 0;
        QString text;
    };
    static KnobPlace knobPlace(MagicGradeKey key, double value, double cardWidth);

    // --- Playing -----------------------------------------------------------------------------------
    // The preference "magicShowWork": a stored boolean gives its value, anything else true.
    static bool showWorkEnabled(EditorModel& model);
    // Plays the plan. With the preference off the plan lands at once as one undo step, the timeline is
    // fitted and the completion runs (true), unless a show is current. Otherwise false when a show is
    // current, the plan has no tasks, or the editor has no canvas in a visible window; else a show starts
    // that runs the completion when it ends normally (true). False: nothing was done.
    // `worker`: the outside agent whose edits the plan holds ("Claude"), shown by the Magic button while
    // the show plays; empty for Local's own plans.
    static bool play(EditorModel& model, const MagicPlan& plan, std::function<void()> onFinish = {},
                     const QString& worker = {});
    // An outside agent's live tool call. No edits: `done` hears the performer's start. With a canvas of
    // this editor in a visible window: a one-cursor show of the edits one after the other (each waiting
    // for the one before) on the current project, made current and started; its end tells `done`, and the
    // show is the answer. Otherwise the edits land at once as one undo step and `done` hears the start.
    // The caller waits until no show is current first.
    static MagicShow* playForAgent(EditorModel& model, const std::vector<MagicEdit>& edits, Performer performer,
                                   HostClock clock = {});
    // Fits the timeline to the plan's outcome (at least 4 s shown, rows at most 62 high, scrolled to the
    // start and to the bottom rows) and answers the zoom it then holds.
    static double framePlanOnTimeline(EditorModel& model, const MagicPlan& plan);
    // Stops all Magic work: the run generation goes up, a current show without performer is reverted,
    // the agent runner is stopped and the assistant's state is cleared.
    static void stop();
    static MagicShow* current();
    // Who starts a show makes it the current one first (play, the Local runs, the performer), and its end
    // clears it; MagicState's `showing` follows every change, for the views that rest while a show plays.
    static void setCurrent(MagicShow* show);
    static int runGeneration();
    // The timeline canvas a show of this editor may use: the shared canvas when it is this editor's and
    // sits in a window; none otherwise (another editor's plans land at once).
    static TimelineCanvas* canvasFor(EditorModel& model);

    // --- The on-device run (MagicRun.h) ------------------------------------------------------------------
    // Starts a run on the editor unless a show plays, the assistant is busy or the editor's canvas is in
    // no window. Without usable media it refuses: the completion hears the refusal sentence when the
    // recipe named media, else the system beeps. Otherwise the assistant is busy before this returns and
    // the run goes on on the main thread; the completion hears the reply once (never after a stop).
    static void startMagicRun(EditorModel& model, const LocalRecipe& recipe,
                              std::function<void(const QString& text, bool ok)> completion);
    // Why startMagicRun would start nothing on the editor now, as the end of a sentence that begins
    // "The automatic edit didn't start: " (another edit running, no timeline in a window, media still
    // opening, no footage long enough to cut); none when it would start.
    static std::optional<QString> whyNoRun(EditorModel& model, const LocalRecipe& recipe);
    // The first cut's sentence ("Made a 32-second cut of the beach trip: 12 clips from A, B and C, cut to
    // the beat.").
    static QString cutSummary(const EditDecision& decision, const LocalRecipe& recipe, double length);
    // "Analyzing d of t" while d < t, none at t; nothing once the run's generation is stale.
    static void analysisStatus(int done, int total, int generation, MagicState& state);
    // The "--magic" PLAN, MUSIC and SHOT lines, in one write to standard error.
    static void logPlan(const EditDecision& decision, const std::optional<MusicAnalysis>& music, double seconds);
    // The scripted checks: the lock's verdicts on ten made-up events in the window ("MAGIC LOCK ..."), and
    // the stop with its report a second later ("MAGIC STOP TEST ..."). Each writes its line and answers it.
    static std::string runMagicLockCheck(const QWidget* window);
    static void runMagicStopCheck(std::size_t clipsAtStart, EditorModel& model, MagicState& state);
    static std::string reportMagicStopCheck(const QString& label, std::size_t clipsAtStart, EditorModel& model,
                                            MagicState& state);

    // Seams for what lands later: the agent runner's stop, and whether a thinking overlay is up.
    static std::function<void()>& stopAgentRunner();
    static std::function<bool()>& thinkingOverlayUp();

    // A show that is not started yet. Without performer the plan is split per clip. With "--magic"
    // among the editor's arguments it writes the "MAGIC STEPS" line.
    MagicShow(EditorModel& model, const MagicPlan& plan, QWidget* window, TimelineCanvas* canvas,
              std::optional<QPointF> click, std::optional<Performer> performer,
              HostClock clock = {});
    ~MagicShow() override;

    // The start sequence (once).
    void start();
    // Stops a running show and puts the project back (twice is once).
    void revert();
    // One frame: the project at the show's time published as the live edit, the timeline's marks, the
    // zoom easing and viewer flashes (without performer), the frame statistics; past `showEnd` the show
    // finishes. The frame driver calls it every 16 ms, every 200 ms while the window is hidden.
    void step();
    // The normal end (once; nothing after a revert): the whole plan lands as one undo step and the show
    // hands back to the person, or parks the performer's cursor and tells it where.
    void finish();

    // The project at show time t: the base with every started edit at its progress, and the looks and
    // grades of each card from 0.1 s before it vanishes.
    Project projectAt(double t) const;
    // The timeline's highlight marks at show time t; a slot's marks linger 0.12 s after its end.
    MagicMarks timelineMarks(double t) const;
    // The frame driver's period in milliseconds for the window's state: 16 when it shows, 200 when it is
    // minimised, hidden or not exposed.
    static int framePeriod(const QWidget* window);

    double showTime() const;
    QPointF spawnPoint() const;
    QRectF inspectorArea() const;
    static QString stepLabel(const MagicEdit& edit);

    // The show's lookups (overlay coordinates) and its latched points.
    const Clip* clipForID(const Uuid& id) const;
    std::optional<QRectF> clipRect(const Clip& clip) const;
    std::optional<QRectF> finalClipRect(const Uuid& id) const;
    QRectF libraryTileRect(const std::optional<Uuid>& asset) const;
    std::pair<QPointF, QPointF> targetPoints(const MagicEdit& edit);
    std::pair<QPointF, QPointF> grabRelease(int slot, bool keep);

    // Runs the schedule into the show's fields.
    void schedule();

    EditorModel& model() const { return model_; }
    const MagicPlan& plan() const { return plan_; }
    const std::optional<Performer>& performer() const { return performer_; }
    // Whose edits the show plays: the performer's name, else the worker given to play(); empty for Local.
    QString worker() const { return performer_ ? performer_->name : worker_; }
    bool done() const { return done_; }
    bool filtering() const { return filter_ != nullptr; }

    // --- Show state, read by the frame step and the tests ------------------------------------------
    std::optional<QPointF> click;
    std::vector<Slot> showSlots;  // the scheduled edits, in scheduling order
    std::vector<int> order;
    std::vector<Agent> agents;
    std::map<Uuid, Card> cards;
    double t0 = 0;
    double skip = 0;
    double workEnd = 0;
    double showEnd = 0;
    QPointF spawn;
    Project finalProject;
    std::unordered_map<Uuid, Clip> staged;
    int cardSlots = 4;
    QSizeF cardSize{290, 106};
    std::pair<double, double> backdropSpan{0, 0};
    double pace = 1;
    double quickEnd = 0;
    double startPPS = 1;
    std::function<void()> onFinish;
    bool few = false;
    double lastFlash = 0.7;
    int flashIndex = -1;
    int frames = 0;
    double longestFrame = 0;
    double lastFrame = 0;

private:
    struct LibraryPlaces;
    Scene scene(const Schedule* during) const;
    // A performer's show swallows the press or key and, before the work is done, jumps to its end.
    void hurry();
    void flashViewer(double t);
    // The frame driver and the input filter go; the overlay's drawing comes with them.
    void stopDrivers();
    void startDriver();
    void buildOverlay();
    // The curve's control point from a to b for the agent's k-th slot, kept inside the window.
    QPointF controlPoint(QPointF a, QPointF b, int k, const Agent& agent) const;
    QPointF clampedToWindow(QPointF p) const;
    // Whether the editor was launched with this switch ("--magic", "--magic-undo").
    bool launchedWith(const char* argument) const;

    EditorModel& model_;
    MagicPlan plan_;
    QPointer<QWidget> window_;
    QPointer<TimelineCanvas> canvas_;
    std::optional<Performer> performer_;
    QString worker_;
    HostClock clock_;
    MagicLockFilter* filter_ = nullptr;
    QTimer* timer_ = nullptr;
    QPointer<QWidget> overlay_;
    bool started_ = false;
    bool done_ = false;
};

}  // namespace lumivane
