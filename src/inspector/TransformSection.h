#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "inspector/SectionContent.h"
#include "model/Clip.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

class EditorModel;
class ParamRow;
class RampButton;
class ZoomGraph;
struct InspectorDrags;

// The transform mutation of the section's live edits: every clip of `targets` starts from its transform
// (the identity when it has none), takes `change`, and keeps the result, or no transform at all when the
// result is the identity (scale 1, no offsets, no zoom move). Other clips are untouched.
void applyTransformChange(Project& project, const UuidSet& targets, const std::function<void(ClipTransform&)>& change);
// A number in tenths: a whole number without a decimal point ("150", "0" for minus zero), else "%.1f".
QString tenthsText(double value);

// The Transform section of picture clips (video, image, solid): Scale (5…1000 %, logarithmic), the
// zoom move button inside the Scale field and the zoom move editor (for one clip), and X and Y in frame
// pixels. The rows show the first clip's transform and change every clip of the list alike. While the
// shown transform is enlarged (scale above 1.001) the offsets are kept within the half overhang and X
// and Y show them with the sign reversed; otherwise they show them as stored. The section is marked,
// with "Reset" (every clip loses its transform, one undo step), while the shown transform is not the
// identity.
//
// Each row gesture is a live edit of applyTransformChange and one undo step when it ends; Scale and the
// enlarged X and Y first move the playhead to where the clip's zoom is full (revealZoom). The zoom
// button is EditorModel::toggleZoom. Zoom move drags change the move and scale live, move the viewer to
// the dragged point (not while playing; back when the drag ends) and show the playhead's time; its mode
// and ease buttons store "zoomMoveMode" and commit. Clips on locked tracks are left alone.
//
// Thread contract: main thread only.
class TransformSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    TransformSection(EditorModel& model, InspectorDrags& drags, QWidget* parent = nullptr);
    ~TransformSection() override;

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ParamRow* scaleRow() const { return scale_; }
    ParamRow* xRow() const { return x_; }
    ParamRow* yRow() const { return y_; }
    // The zoom button and editor, or null while not shown.
    RampButton* zoomButton() const { return zoomButton_; }
    ZoomGraph* zoomGraph() const { return graph_; }
    bool enlargedForm() const { return enlarged_; }

    void scaleChanged(double percent);
    void offsetChanged(bool horizontal, double pixels);

private:
    void rowEditing(bool editing, bool revealsZoom);
    void edit(const std::function<void(ClipTransform&)>& change);
    void showGraph(const std::optional<Clip>& clip, const Project& project);
    void zoomChanged(const ZoomMove& move, double scale, std::optional<double> time);
    void zoomEditing(bool editing);
    void zoomSet(const ZoomMove& move);

    EditorModel& model_;
    InspectorDrags& drags_;
    UuidSet targets_;
    std::optional<Uuid> single_;
    ClipTransform shown_;
    bool enlarged_ = false;
    double width_ = 1920;
    double height_ = 1080;
    ParamRow* scale_;
    ParamRow* x_;
    ParamRow* y_;
    RampButton* zoomButton_ = nullptr;
    ZoomGraph* graph_ = nullptr;
};

}  // namespace lumivane
