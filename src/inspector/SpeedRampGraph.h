#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/Clip.h"
#include "model/Retime.h"

namespace lumivane {

class DragEscape;
class Preferences;
class ShapeLabels;
class TextLabel;

// The small editor of a clip's speed ramp, below the Speed row while the ramp is on. It plots the speed
// over the clip's source on a logarithmic axis (10× at the top, 1× at mid-height, 0.1× at the bottom)
// with round knobs at the ramp's corners; under the plot, the mode chooser ("In", "In/Out") and the
// clip's length ("Length" and formatShortDuration of its duration).
//
// The editor works on a Shape: the ramp as fractions of the clip's source span (the model's
// RampSetting: base speed, in-ramp inFrom…inTo, out-ramp outFrom…outTo, start and end speeds). A shape
// has an in-ramp when inTo − inFrom > 0.001 and an out-ramp when outTo − outFrom > 0.001; its mode is
// "In" with an in-ramp only and "In/Out" otherwise.
//
// It changes nothing itself: a drag reports onEditing(true), onChange(shape, fraction of the dragged
// point, none for the flat middle) per step and onEditing(false); Escape during a drag reports onCancel
// before onEditing(false). A mode switch stores "speedRampMode" and reports onSet(converted shape).
// Cursors follow the hover: open hand on the outer knobs, left-right on the inner ones, up-down on the
// flat middle (the inner "In" knob, which also sets the base speed, takes the open hand).
//
// Thread contract: main thread only.
class SpeedRampGraph : public QWidget {
    Q_OBJECT

public:
    using Shape = RampSetting;
    enum class Mode { rampIn, inOut };
    enum class Part { inStart, inEnd, outStart, outEnd, line };
    struct Knob {
        Part part;
        QPointF centre;
    };

    static constexpr double plotHeight = 76;
    static constexpr const char* modeKey = "speedRampMode";
    static constexpr const char* twoPointKey = "speedRampTwoPoint";

    SpeedRampGraph(const Clip& clip, Preferences& preferences, QWidget* parent = nullptr);
    ~SpeedRampGraph() override;

    std::function<void(bool)> onEditing;
    std::function<void(const Shape&, std::optional<double>)> onChange;
    std::function<void(const Shape&)> onSet;
    std::function<void()> onCancel;

    const Clip& clip() const { return clip_; }
    // The clip as it is now (same id); the shown shape follows it while no drag runs.
    void setClip(const Clip& clip);
    // The shape shown: the drag's while one runs, else the clip's.
    Shape shownShape() const;
    std::optional<Part> dragging() const { return dragging_; }
    QWidget* plot() const;
    ShapeLabels* modes() const { return modes_; }
    QString lengthText() const;
    // What picking a mode does.
    void pickMode(Mode mode);

    // The rules, as functions of their inputs.
    static bool hasIn(const Shape& s) { return s.inTo - s.inFrom > 0.001; }
    static bool hasOut(const Shape& s) { return s.outTo - s.outFrom > 0.001; }
    static Mode modeOf(const Shape& s) { return hasIn(s) && !hasOut(s) ? Mode::rampIn : Mode::inOut; }
    static QString rawValue(Mode mode) { return mode == Mode::rampIn ? QStringLiteral("in") : QStringLiteral("inOut"); }
    // The mode a new ramp gets: "speedRampMode" when it holds "in" or "inOut", else the older boolean
    // "speedRampTwoPoint" (true "In", false "In/Out"), else "In".
    static Mode storedMode(const Preferences& preferences);
    static Shape shapeOf(const Clip& clip);
    // The speed the shape plays at a fraction u of the source.
    static double speedAt(const Shape& shape, double u);
    static double yForSpeed(double speed, double height);
    static double speedForY(double y, double height);
    static double fractionForX(double x, double width);
    // The knobs in drawing order (centres kept 5 inside the edges) for a shape in a mode.
    static std::vector<Knob> knobs(const Shape& shape, Mode mode, double width, double height);
    static std::optional<Part> hitTest(const Shape& shape, Mode mode, QPointF at, double width, double height);
    // One drag step of `part` to the pointer's fraction and speed, from the drag's last shape.
    static Shape dragged(const Shape& old, Part part, Mode draggingMode, double fraction, double speed);
    // The fraction reported with a step of `part`.
    static std::optional<double> reportedFraction(const Shape& shape, Part part);
    // The shape converted to another mode (the same shape when it has that mode already).
    static Shape switched(const Shape& shape, Mode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Plot;
    friend class Plot;

    void startDrag(Part part);
    void dragTo(QPointF at);
    void endDrag(bool cancelled);

    Clip clip_;
    Preferences& preferences_;
    std::optional<Part> dragging_;
    std::optional<Shape> drawn_;
    Mode draggingMode_ = Mode::rampIn;
    std::unique_ptr<DragEscape> escape_;
    Plot* plot_;
    ShapeLabels* modes_;
    TextLabel* length_;
};

}  // namespace lumivane
