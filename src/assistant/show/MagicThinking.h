#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/Project.h"
#include "platform/audio/HostClock.h"

class QPainter;
class QTimer;
class QWidget;

namespace lumivane {

class EditorModel;
class MagicLockFilter;
class TimelineCanvas;

// The glowing dots over the viewer while a request is thought over: a dim panel under a grid of dots
// whose size, brightness and colour follow a drifting wave in the colour of the agent at work. A plain
// value; `paint` draws it into a rectangle of `size` points, origin top left.
struct DotField {
    double time = 0;               // animation time in seconds
    std::vector<QPointF> glows;    // points that brighten the dots near them
    QColor tint = Qt::white;       // the agent's colour (its alpha is not used)

    // Dot spacing for a field of that size.
    static double spacing(QSizeF size);
    // One dot's energy (0…1) at (x, y) of a field of that size, and the radius and colour it is drawn with.
    double energy(double x, double y, QSizeF size) const;
    static double radius(double energy, double spacing) { return 0.35 + 0.16 * spacing * energy; }
    QColor dotColor(double energy) const;
    // Nothing at a side of 10 points or less; else the panel and every dot.
    void paint(QPainter& painter, QSizeF size) const;
    // The field drawn into an image of `size` points at `scale` pixels a point.
    QImage image(QSizeF size, double scale) const;
};

// The thinking overlay: while an assistant request is worked on (an outside agent on a draft, or the
// on-device run reading, analysing and planning) it dims the editor window, sweeps scan boxes over what
// is being looked at, lights the dot field over the viewer once the request is thinking, draws dashed
// ghosts where clips will land, shows "Press esc to cancel", and locks the window against stray input.
// When the plan goes to the show it fades but keeps its ghosts until the show's clips land on them.
//
// Coordinates are the window's client area, origin top left, y down, in points; overlay time is
// seconds since the overlay was made, on its host clock. It only reads the live project, the anchors
// and the timeline canvas, and publishes its stage on MagicState.
//
// Stages move only forward: looking (library items on screen are scanned), analyzing (clips, library
// items and the viewer), thinking (no more automatic scans, the dot field rises).
//
// Thread contract: main thread only. Owned by its host window; `current()` and `leaving()` clear
// themselves when it goes.
class MagicThinking : public QObject {
public:
    enum class Stage { looking = 0, analyzing = 1, thinking = 2 };
    static QString stageName(Stage stage);

    struct Scan {
        QRectF rect;
        double start = 0;
        double sweep = 1;
        double cap = 3;        // bracket arm cap: 6 on the viewer, else 3
        double boxOpacity = 0;
        double bracketOpacity = 0;
        double progress = 0;   // clamp((t − start) / sweep, 0, 1) as last stepped
    };

    struct Ghost {
        Clip clip;
        std::shared_ptr<const Project> project;  // where the clip's place is worked out
        QSizeF size;                             // last laid-out size
        QRectF frame;                            // last laid-out frame (overlay coordinates)
        QPolygonF outline;                       // the rounded outline flattened, rebuilt on a new size
        std::vector<double> lengths;             // running length along `outline`
        int rebuilds = 0;                        // how often the outline was rebuilt
        double progress = 0;
        double born = 0;
        std::optional<double> landed;
        double strokeOpacity = 0;
        double fillOpacity = 0;
    };

    // The ghost key of a clip: its track id in upper case, then "|" start × 100 and "|" duration × 100,
    // both truncated.
    static std::string ghostKey(const Clip& clip);
    static bool isLinkedAudio(const Clip& clip);
    // The intersection when it is not empty, covers at least `fraction` of the rectangle's area, and is
    // more than 6 × 6 points; else none.
    static std::optional<QRectF> visiblePart(const QRectF& rect, const QRectF& container, double fraction);
    // Four corner brackets just outside the rectangle, arms min(w/3, h/3, cap) long.
    static QPainterPath bracketsPath(const QRectF& rect, double cap);

    // Takes down the current and the leaving overlay at once, then makes a new one over the window of the
    // editor's timeline canvas and makes it current, unless "magicShowWork" is off or the canvas is
    // missing or not in a visible window (then none).
    static MagicThinking* begin(EditorModel& model, const QString& label, const QColor& color, HostClock clock = {});
    static MagicThinking* current();
    static MagicThinking* leaving();

    void refreshLibraryTargets();
    // Forward to analyzing; aims at the filter's clips (every other clip too), library items and the viewer.
    void markAnalyzing(const std::optional<std::set<Uuid>>& filter);
    // One scan at the asset's first clip (when at least 60 % of it is on the canvas) or its library item.
    void focus(const Uuid& asset);
    void advanceStage(Stage stage);
    // Forward to thinking; a ghost for each clip the project adds to the editor's live project (a clip
    // whose id the live project does not hold) that is not ghosted yet. Clips already on the timeline,
    // moved or not, get none.
    void showGhosts(const Project& project);
    // Seconds until the newest ghost has drawn, never below 0.
    double ghostWait() const;
    // Fades out without hand-over; `done` runs once it has gone (ignored while fading or a completion is
    // pending). Without a completion the lock goes at once.
    void leave(std::function<void()> done = {});
    // Fades out as handed over to the show: moves to the leaving slot; ghosts stay until their clips land.
    void handOver();
    void removeMonitor();
    void dismiss();
    // One frame: the stage's clock, the dim, hint, brackets, scans, dot field and ghosts; the dirty region
    // is repainted.
    void step();

    void startScan(const QRectF& rect);
    void stepScans(double t, double alpha);
    void stepGhosts(double t, double alpha);

    // Rectangles the overlay reads each frame (overlay coordinates).
    QRectF viewerRect() const;
    std::optional<QRectF> magicButtonRect() const;
    std::vector<QRectF> libraryTargets(const std::optional<std::set<Uuid>>& filter) const;
    std::optional<QRectF> libraryItemRect(const Uuid& asset) const;

    double overlayTime() const { return clock_.now() - t0; }
    bool fading() const { return fadeFrom.has_value(); }
    bool monitoring() const { return filter_ != nullptr; }
    QWidget* overlay() const { return overlay_; }
    QWidget* host() const { return host_; }
    // What the overlay painted in the last frame.
    QRegion paintedRegion() const;
    void paint(QPainter& painter) const;

    ~MagicThinking() override;

    // --- State, read by the frame step and the tests ---------------------------------------------------
    std::vector<Scan> scans;
    double lastScan = -1;
    std::vector<QRectF> recent;
    std::vector<Ghost> ghosts;
    std::vector<std::string> ghostKeys;
    std::map<Uuid, double> linkBorn;
    double t0 = 0;
    double last = 0;
    Stage stage = Stage::looking;
    std::vector<QRectF> targets;
    std::vector<QRectF> focusQueue;
    double fieldAlpha = 0;
    QColor color;
    QString label;
    double lastEvent = 0;
    bool handedOver = false;
    double nudged = -10;
    std::optional<double> fadeFrom;
    std::mt19937 random{std::random_device{}()};  // sweep times and picks; tests seed it

    // The frame's drawn values.
    double dimOpacity = 0;
    double hintOpacity = 0;
    double hintScale = 1;
    double hintTextAlpha = 0.75;
    DotField field;
    QRectF fieldFrame;
    QImage fieldImage;  // the field drawn at the window's device scale while it shows
    int fieldDraws = 0;

private:
    MagicThinking(QWidget* host, EditorModel& model, const QString& label, const QColor& color, HostClock clock);
    TimelineCanvas* canvas() const;
    void endFrame(bool whole);

    QPointer<QWidget> host_;
    QPointer<EditorModel> model_;
    QPointer<QWidget> overlay_;
    HostClock clock_;
    MagicLockFilter* filter_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void()> leaveDone_;
    QRegion lastRegion_;
    bool dismissed_ = false;  // never reused once down
    // What the last frame fixed for painting.
    struct FrameNotes {
        double t = 0;
        double alpha = 1;
        QRectF viewer;
        std::optional<QRectF> button;
    } notes_;
};

}  // namespace lumivane
