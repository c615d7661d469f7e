#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "inspector/SectionContent.h"
#include "inspector/SpeedRampGraph.h"
#include "model/Clip.h"
#include "model/ProjectQueries.h"

namespace lumivane {

class EditorModel;
class ParamRow;
class RampButton;
struct InspectorDrags;

// The Playback section's rows: Volume (when audio clips are selected), Speed with the ramp button inside
// its field (when retimable clips are selected), and the speed ramp editor of the first retimable clip
// below it (while that clip has a ramp, or a ramp drag runs). The section is marked, with "Reset", when
// the first retimable clip's speed is off 1, it has a ramp, or the first audio clip's gain is off 0.
//
// Every change goes through the editor and touches only clips on unlocked tracks, as the commands do:
//   - Volume: each step sets the selected audio clips' gain to the value in tenths of a dB, live; the
//     gesture's end makes it one undo step;
//   - Speed: each step starts again from the clips as they were when the gesture began (speedOrigin) and
//     sets the selection's speed, with its linked clips, live; one undo step per gesture;
//   - the ramp button: one commit that removes the ramp, or adds one of the stored mode ("speedRampMode")
//     around a base of half speed (or the clip's own speed when it is not 1);
//   - the ramp editor: drags recompute from rampOrigin, live, and move the viewer to the dragged knob
//     (not while playing; the playhead returns when the drag ends); a mode switch is one commit.
// Escape during a drag puts everything back (no undo step). A gesture whose clip is deleted meanwhile
// ends, and its later steps change nothing.
//
// Thread contract: main thread only.
class PlaybackSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    PlaybackSection(EditorModel& model, InspectorDrags& drags, QWidget* parent = nullptr);
    ~PlaybackSection() override;

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ParamRow* volumeRow() const { return volume_; }
    ParamRow* speedRow() const { return speed_; }
    RampButton* rampButton() const { return rampButton_; }
    // The ramp editor, or null while none is shown.
    SpeedRampGraph* rampGraph() const { return graph_; }

    // The row changes, as the rows report them.
    void volumeChanged(double dB);
    void speedChanged(double percent);
    void toggleRamp();

private:
    void speedEditing(bool editing);
    void rampEditing(bool editing);
    void rampChanged(const SpeedRampGraph::Shape& shape, std::optional<double> fraction);
    void rampSet(const SpeedRampGraph::Shape& shape);
    // The selection with its linked clips, those on locked tracks left out.
    UuidSet speedTargets(const Project& project) const;
    void showGraph(const std::optional<Clip>& clip);

    EditorModel& model_;
    InspectorDrags& drags_;
    UuidSet selected_;
    UuidSet audio_;
    std::optional<Clip> firstRetimable_;
    std::optional<Uuid> speedSubject_;
    std::optional<Uuid> rampSubject_;
    ParamRow* volume_;
    ParamRow* speed_;
    RampButton* rampButton_;
    SpeedRampGraph* graph_ = nullptr;
};

}  // namespace lumivane
