#pragma once

#include <QCursor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "editor/EditActionTarget.h"
#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "timeline/ClipHit.h"
#include "timeline/ClipHitIndex.h"
#include "timeline/ClipRaster.h"
#include "timeline/ClipZone.h"
#include "timeline/GradedThumbnails.h"
#include "timeline/MagicMarks.h"
#include "timeline/TimelineCoordinates.h"
#include "timeline/TimelineDrag.h"
#include "timeline/TimelineLane.h"
#include "timeline/TimelineLayout.h"
#include "timeline/TimelineSnap.h"
#include "timeline/TilePictures.h"
#include "timeline/WaveformOutlines.h"

class QMenu;
class QMimeData;
class QPainter;
class QTimer;
class QWheelEvent;

namespace lumivane {

class PlayheadView;

// The timeline canvas: the project's tracks and clips under a 26-point time ruler, drawn from the editor's
// published state, and the place where pointer gestures on the timeline begin. It keeps no project: every
// read goes to the editor (one copy per paint), every change goes through the editor's commands.
//
// Coordinates are the widget's own (y down): a time t lies at x = t × pps − scrollX, a layout height c at
// y = c + 26 − scrollY, with the editor's view state read at the moment of use (TimelineCoordinates).
//
// Painting. Every change the canvas shows (any signal of the editor, of its view state and of the theme
// store; a media visual update; hover, marks and gesture state) asks for a whole pass with
// setNeedsDisplay(). The pass paints the whole canvas into a kept image, which then also serves paints
// that need no new pass: moving the playhead (a child view) only copies the two strips it uncovers.
//
// Gesture state. The fields below the "gesture state" line describe one gesture and the hover; the
// pointer, drag, drop and agent-show code sets them and then calls setNeedsDisplay(). `layout` is the one
// the last pass used (hit tests and lanes read it, matching what the person sees).
//
// Lifetime. The editor outlives its canvases. A canvas registers a tick handler (the playhead), the media
// store's visual-update handler and an application-wide event filter (wheel and pinch over the track
// headers beside it), and removes all three when it goes, so a window that makes its canvas anew leaves
// no dead handlers behind. `shared()` names the most recently made canvas while it lives.
//
// Thread contract: main thread only.
class TimelineCanvas : public QWidget, public EditActionTarget {
    Q_OBJECT

public:
    using Zone = ClipZone;
    using Hit = ClipHit;
    using Lane = TimelineLane;
    using Drag = TimelineDrag;

    struct Hover {
        Uuid id;
        ClipZone zone = ClipZone::body;
        friend bool operator==(const Hover&, const Hover&) = default;
    };
    struct CutHover {
        Uuid id;
        double time = 0;
        friend bool operator==(const CutHover&, const CutHover&) = default;
    };
    struct Bubble {
        QString text;
        QPointF point;
    };
    struct DropInfo {
        Uuid video;
        Uuid audio;
        double start = 0;
    };

    static constexpr double rulerHeight = TimelineCoordinates::rulerHeight;
    static constexpr double headerColumnWidth = 177;  // the track headers beside the canvas, with their line

    explicit TimelineCanvas(EditorModel& model, QWidget* parent = nullptr);
    ~TimelineCanvas() override;

    // The most recently made canvas while it exists.
    static TimelineCanvas* shared();

    // The least work (device pixels of the clips' widths shown, and a share for each clip) for which a pass
    // paints the rows of clips at rest side by side on helper threads; 0 always, infinity never. The
    // pixels are the same either way.
    static double rowsApartWork;

    EditorModel& model() const { return model_; }
    PlayheadView& playheadView() const { return *playheadView_; }

    // --- Gesture state (see the class comment) -----------------------------------------------------------
    TimelineLayout layout;              // of the last pass
    TimelineDrag drag;                  // the gesture under way
    ClipMap overrides;                  // clips being moved or trimmed, at their dragged place
    std::vector<Clip> ghosts;           // the drop preview
    std::optional<std::string> fileGhostLabel;
    std::optional<Hover> hover;         // clip and zone under the pointer (move tool)
    std::optional<double> snapLine;
    std::optional<double> scrubReadout;
    std::optional<double> lastShownTime;  // playhead time last printed in the ruler
    bool duplicating = false;           // the move copies (Alt held)
    std::optional<double> lastScrubSnap;
    std::optional<CutHover> cutHover;   // where the blade would cut
    std::optional<QRectF> marquee;
    std::optional<Bubble> bubble;
    std::int64_t moveTrackDelta = 0;
    std::optional<DropInfo> dropInfo;
    QCursor canvasCursor;               // the cursor for the zone under the pointer
    QPointF lastDragPoint;
    QTimer* autoscrollTimer = nullptr;
    double autoscrollVelocity = 0;
    QPointer<QWidget> markerPopover;
    GradedThumbnails gradedThumbs;

    // The agent show's marks; setting an equal value asks for no pass.
    const MagicMarks& magicMarks() const { return magicMarks_; }
    void setMagicMarks(MagicMarks marks);

    // --- Geometry -------------------------------------------------------------------------------------
    TimelineCoordinates coordinates() const;
    double xForTime(double t) const { return coordinates().xForTime(t); }
    double timeForX(double x) const { return coordinates().timeForX(x); }
    // From the last pass's layout; none when the clip's track has no lane.
    std::optional<QRectF> clipRect(const Clip& clip) const;
    // In window coordinates, from a fresh layout of the current project (ahead of the next pass).
    std::optional<QRectF> clipRectInWindow(const Clip& clip) const;
    // The rectangle the canvas would draw for the clip value in a layout of the given project (which need
    // not be the live one; the clip need not be in it), with the current zoom and scroll, in window
    // coordinates; none when the clip's track has no row there. Callers asking about many clips of one
    // project lay it out once (TimelineLayout(project, model().view().rowHeight())) and pass the layout.
    std::optional<QRectF> clipRectInWindow(const Clip& clip, const Project& project) const;
    std::optional<QRectF> clipRectInWindow(const Clip& clip, const TimelineLayout& layout) const;
    // The canvas's bounds in window coordinates.
    QRectF visibleRectInWindow() const;
    Lane lane(double y) const;

    // --- Hit zones and hover --------------------------------------------------------------------------
    // The clip and zone under a point (hitScan's answer, from an index built with the layout).
    std::optional<Hit> hit(QPointF point) const;
    double fadeHandleX(const Clip& clip, bool fadeIn, const QRectF& rect) const;
    // Hover, blade position and cursor for a point; a pass only when the hover or blade position changed.
    void updateHover(QPointF point);
    // Ends skimming and drops the hover (while the agent show runs).
    void clearHover();

    // --- Snapping and scrubbing ------------------------------------------------------------------------
    // TimelineSnap::find when snapping is on, which it is when the editor's setting differs from whether
    // Ctrl is held right now; none otherwise.
    std::optional<TimelineSnap> snap(const std::vector<double>& candidates, const std::vector<double>& targets,
                                     double threshold) const;
    bool snappingActive() const;
    // One scrub step at a view x (the ruler press and every scrub drag step).
    void scrubStep(double x);
    // The alignment tick a snap to a new target gives. There is no haptic device here: it is counted.
    void alignmentFeedback() { ++alignmentTicks_; }
    int alignmentTicks() const { return alignmentTicks_; }

    // --- Gestures (TimelineCanvasGestures.cpp) ---------------------------------------------------------------
    // The press at a view point: Shift is the only modifier it reads; clickCount 2 for a double click.
    void press(QPointF point, Qt::KeyboardModifiers modifiers, int clickCount);
    // One drag step at a view point (every drag event and every autoscroll tick).
    void continueDrag(QPointF point);
    // The release at a view point: the gesture becomes at most one undo step and its marks go.
    void release(QPointF point);
    void dragMove(const Clip& grabbed, const std::vector<Clip>& originals, double time, QPointF point);
    void dragTrim(const Clip& grabbed, bool left, const std::vector<Clip>& originals, double time, QPointF point);
    void dragStickyTrim(const Clip& grabbed, bool left, const std::vector<Clip>& originals, double time,
                        QPointF point);
    // Starts, retunes or stops the edge autoscroll for a pointer at a view point.
    void updateAutoscroll(QPointF point);
    // One autoscroll tick: scrolls by autoscrollVelocity and runs the drag step at lastDragPoint.
    void autoscrollTick();
    // The marker whose ruler flag covers a view x (the later marker where flags overlap).
    std::optional<Uuid> markerAt(double x) const;
    // True for the in point, false for the out point, none for neither (within 5 points, in point first).
    std::optional<bool> rangeEdgeAt(double x) const;
    // The frame at the dragged edge in the viewer, labelled "In" or "Out".
    void showTrimFrame(const Clip& grabbed, bool left);
    // The ghost whose frame a trim shows: the grabbed clip's when it is a video, else its linked video's.
    std::optional<Clip> trimPreviewClip(const Clip& grabbed) const;

    // --- Playhead, focus, scrolling -----------------------------------------------------------------------
    // Places the playhead view, pages the view while playing and prints the time when asked; every tick.
    void updatePlayhead();
    int playheadUpdates() const { return playheadUpdates_; }
    // Takes keyboard focus unless a text field has it (with delay > 0: even then).
    void claimFirstResponder(double delay);
    // The wheel: Ctrl or Alt zooms, otherwise the dominant axis pans (a notch is 12 points).
    void scrollWheelStep(QWheelEvent* event);
    // A pinch: the zoom times (1 + magnification), about the playhead.
    void magnify(double magnification);

    // --- Edit actions ---------------------------------------------------------------------------------------
    bool canPerform(EditAction action) const override;
    void perform(EditAction action) override;
    bool canCut() const;
    void cut();
    bool canCopy() const;
    void copy();
    bool canPaste() const;
    void paste();
    bool canSelectAll() const { return true; }
    void selectAll();
    // Delete: the selected captions, else the selected clips, without closing the gap.
    void deleteSelection();

    // --- Drawing ----------------------------------------------------------------------------------------------
    // Asks for a whole pass at the next paint.
    Q_SLOT void setNeedsDisplay();
    // The whole pass into a painter on a device of the canvas's size; rebuilds `layout`. Clip faces are
    // drawn straight into the pixels of an image painter (ClipRaster); on another device the pass is
    // made in an image first.
    void drawPass(QPainter& painter);
    void drawCaptionLane(QPainter& painter, bool hidden, const QRectF& laneRect);
    void drawRuler(QPainter& painter, const Project& project);
    // The caption blocks the lane shows: the editor's, or during a drag those of the project with the
    // dragged clips in place (made once per change of the drag, not per paint).
    const std::vector<CaptionBlock>& displayedCaptionBlocks();
    // The line the caption lane shows in place of blocks ("Listening for what's said…" while a captioned
    // clip's transcript is still to come, else "No speech heard in the captioned clips"); empty while
    // there are blocks to draw.
    QString captionLaneNote();
    // The zone the agent show's marks give a clip (left, right, gain, fadeIn, fadeOut, first match).
    std::optional<ClipZone> magicZone(const Clip& clip) const;
    // The source time shown at a view x of a clip whose body is `body`.
    double sourceTimeAtX(double x, const Clip& clip, const QRectF& body) const;
    // A ramped clip's frame at the grid point nearest `sourceTime`, else a cached grid neighbour.
    std::optional<QImage> rampThumbnail(double q, const Clip& clip, const MediaAsset& asset, double sourceTime);
    QImage gradedImage(const QImage& source, const std::optional<ColorGrade>& grade);

    // File URLs of a drag, local files only, in the drag's order.
    static std::vector<std::string> droppedFileURLs(const QMimeData* data);

    // --- Context menus (TimelineCanvasMenus.cpp) ---------------------------------------------------------------
    // The menu for a right-click at a view point: the caption lane's, else the clip's under the point, else
    // the track's. Built anew each time; the caller owns it. Right-clicking an unselected clip or caption
    // block selects it first, so that the selection commands act on what was clicked.
    std::unique_ptr<QMenu> menuForPoint(QPointF point);

    // --- Drops (TimelineCanvasDrops.cpp) ------------------------------------------------------------------------
    // The window's drop catcher calls the same three operations with a point in the canvas's coordinates.
    // `fromThisProgram`: the drag began in this program (its own dragPayload may stand in).
    std::vector<DragPayload> dropPayloads(const QMimeData* data, bool fromThisProgram) const;
    // Ghosts, label, snap line and dropInfo for the drag at a view point: copy when a drop is previewed.
    Qt::DropAction updateDropPreview(QPointF point, const QMimeData* data, bool fromThisProgram);
    void clearDropPreview();
    // True when the drop is accepted (files: their import places them when it is done).
    bool performDrop(QPointF point, const QMimeData* data, bool fromThisProgram);
    // A target track moved off a locked or vanished track: the first unlocked track of the kind, else a new one.
    static Uuid dropTarget(const Uuid& trackID, bool audio, const Project& project);
    // Places the assets a file drop imported, one after another from the drop's start, in one undo step;
    // nothing when another document was opened since the drop (`document` is its documentLoads()).
    static void placeImported(const std::vector<MediaAsset>& assets, const DropInfo& info, EditorModel& model,
                              std::uint64_t document);

    // --- Marker panel (TimelineCanvasMarkers.cpp) ---------------------------------------------------------------
    // Opens, moves or closes the panel after the editor's editingMarker (a turn after it changes).
    void editingMarkerChanged();
    // The panel closed: editingMarker is cleared and the canvas takes the keyboard again.
    void popoverDidClose();
    // The panel's anchor for a marker time: 8 × 26 in the ruler, held 4 points inside the canvas.
    QRect markerAnchor(double time) const;
    // Puts the open panel over its marker's anchor, from the size it has with everything in it laid out.
    void placeMarkerPanel();

    // Counters for tests and benchmarks.
    int passes() const { return passes_; }
    int redrawRequests() const { return redrawRequests_; }
    // Whether a pass was asked for and the paint that makes it has not come yet.
    bool passPending() const { return imageDirty_; }
    // What paint events asked for since the last call (passes or not).
    QRegion takePaintedRegion() { return std::exchange(paintedRegion_, QRegion()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PassContext;
    struct CaptionOverrideCache;

    void subscribe();
    void addCaptionLaneItems(QMenu& menu, QPointF point);
    void addClipItems(QMenu& menu, const Clip& clip);
    void addTrackItems(QMenu& menu, QPointF point);
    QMenu* transitionMenu(const QString& title, const Clip& target, QMenu& parent);
    void applyCursor();
    // The edge delta of a trim step: the pointer's, snapped or on a frame, held inside `bounds`; sets the
    // snap line only when the bounds did not bite.
    double trimDelta(const Clip& grabbed, bool left, const std::vector<Clip>& originals, double time, QPointF point,
                     const TimeRange& bounds);
    void finishTrimStep(const Clip& grabbed, bool left, QPointF point);
    void pressCaptionLane(QPointF point, bool shift, int clickCount);
    void pressClip(const ClipHit& found, QPointF point, bool shift, int clickCount);
    void stepFade(const TimelineDrag::Fade& fade, QPointF point);
    void stepGain(const TimelineDrag::Gain& gain, QPointF point);
    void stepMarker(TimelineDrag::Marker& marker, QPointF point);
    void stepRangeEdge(const TimelineDrag::RangeEdge& edge, QPointF point);
    void stepMarquee(const TimelineDrag::Marquee& marquee, QPointF point);
    void stepCaptionMarquee(const TimelineDrag::CaptionMarquee& marquee, QPointF point);
    QRectF marqueeRect(QPointF origin, QPointF point) const;
    std::optional<QRectF> captionBlockRect(const CaptionBlock& block) const;
    // Notes a new snap line with one alignment tick when it differs from the one shown before.
    void showSnapLine(std::optional<double> line);
    void endSkimAndHover();
    bool headerEvent(QObject* watched, QEvent* event);
    const ClipHitIndex& hitIndex() const;
    void passInto(QPainter& painter, ClipRaster& raster);
    struct ClipFace;
    struct ClipFaces;
    // A clip in one go: prepareClip, then paintClipFace.
    void drawClip(QPainter& painter, const PassContext& pass, const Clip& clip, double opacity);
    // The clips at rest, rows painted side by side on helper threads when there are many.
    void drawClipsAtRest(QPainter& painter, const PassContext& pass);
    // Main thread: adds the clip's face (where it lies, its look, what the store and caches give for it) to
    // `faces`; false when nothing of it shows.
    bool prepareClip(const PassContext& pass, const Clip& clip, double opacity, ClipFaces& faces);
    void prepareFilmstrip(ClipFace& face, ClipFaces& faces, const MediaAsset& asset);
    void prepareStillTiles(ClipFace& face, ClipFaces& faces);
    void prepareWaveform(ClipFace& face);
    // Any thread: the face's pixels, through the painter and raster of that thread.
    void paintClipFace(QPainter& painter, ClipRaster& raster, const PassContext& pass, const ClipFaces& faces,
                       const ClipFace& face);
    void drawPicture(ClipRaster& raster, const QRect& pixels, const QImage& graded, const QRectF& tile, double opacity);
    void drawWaveform(ClipRaster& raster, const ClipFace& face, ClipRaster::Paint paint);
    void drawTransitions(QPainter& painter, const PassContext& pass);
    // The hatched box over the transition into `clip`, when the pass draws one.
    std::optional<QRectF> transitionBox(const PassContext& pass, const Clip& clip) const;
    void drawOverlays(QPainter& painter, const PassContext& pass);
    void drawLabels(QPainter& painter, const PassContext& pass);

    EditorModel& model_;
    QPointer<EditorModel> modelAlive_;
    PlayheadView* playheadView_ = nullptr;
    MagicMarks magicMarks_;
    EditorModel::TickHandlerID tickHandler_ = 0;
    QWidget* window_ = nullptr;  // the window it last joined

    QImage image_;              // the last whole pass
    bool imageDirty_ = true;
    int passes_ = 0;
    int redrawRequests_ = 0;
    QRegion paintedRegion_;
    int alignmentTicks_ = 0;
    int playheadUpdates_ = 0;

    TilePictures tilePictures_;
    WaveformOutlines waveformOutlines_;
    std::unique_ptr<ClipFaces> clipFaces_;  // the pass's, kept for their room
    mutable std::unique_ptr<ClipHitIndex> hitIndex_;
    std::unique_ptr<CaptionOverrideCache> captionOverrides_;
};

}  // namespace lumivane
