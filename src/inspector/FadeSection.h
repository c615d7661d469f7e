#pragma once

#include <QWidget>

#include "inspector/SectionContent.h"
#include "model/Clip.h"
#include "model/ProjectQueries.h"

namespace lumivane {

class CurveMenu;
class EditorModel;
class ParamRow;

// The rows of a fade section ("Fade", "Video fade" or "Audio fade"): Fade In and Fade Out, each with
// the shape button after its field, for the selected picture clips or the selected sound clips. The
// first of those clips gives the values shown and the range, 0 to its length held within 0.1…10 s. The
// section is marked while that clip fades in or out.
//
// A length x reaches every listed clip as a whole number of frames, round(x × fps) / fps (a rate that is
// not positive and finite counts as 30), never more than the clip's length less its other fade; a slider
// drag or a typed value is one undo step. A shape is one undo step for every listed clip.
//
// Thread contract: main thread only.
class FadeSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    // `sound`: the sound clips of the selection, else its picture clips.
    FadeSection(EditorModel& model, bool sound, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ParamRow* fadeInRow() const { return in_; }
    ParamRow* fadeOutRow() const { return out_; }
    CurveMenu* fadeInCurve() const { return inCurve_; }
    CurveMenu* fadeOutCurve() const { return outCurve_; }

    // A fade length as stored: whole frames at `fps`, at most `room` (and not below 0).
    static double frameLength(double seconds, double fps, double room);
    // The upper end of both rows for a clip of that length.
    static double fadeLimit(double clipLength);

private:
    void fadeChanged(bool fadeIn, double seconds);

    EditorModel& model_;
    bool sound_;
    UuidSet ids_;
    ParamRow* in_;
    ParamRow* out_;
    CurveMenu* inCurve_;
    CurveMenu* outCurve_;
};

}  // namespace lumivane
