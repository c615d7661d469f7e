#pragma once

#include <optional>
#include <utility>

#include "model/ClipTransform.h"
#include "model/ColorGrade.h"
#include "model/Enums.h"
#include "model/ReverseSource.h"
#include "model/Rgba.h"
#include "model/SpeedRamp.h"
#include "model/TextStyle.h"
#include "model/Transition.h"
#include "model/Uuid.h"

namespace lumivane {

// One item on a track. The fields are in declaration order of the project file.
struct Clip {
    Uuid id;
    Uuid trackID;                          // may be newVideoTrackID / newAudioTrackID during a drop
    ClipKind kind = ClipKind::video;
    std::optional<Uuid> assetID;           // none for solid and text clips
    double start = 0;                      // timeline seconds
    double duration = 0;                   // timeline seconds; the clip ends at start + duration
    double sourceStart = 0;                // media seconds shown at start
    double speed = 1;                      // media seconds per timeline second
    double fadeIn = 0;
    double fadeOut = 0;
    std::optional<FadeCurve> fadeInCurve;  // none = linear
    std::optional<FadeCurve> fadeOutCurve;
    double gainDB = 0;
    std::optional<Uuid> linkID;            // shared by clips that belong together
    RGBA color;                            // fill of a solid clip
    TextStyle text;                        // title of a text clip
    std::optional<ColorGrade> grade;
    std::optional<ClipTransform> transform;
    std::optional<Transition> transitionIn;
    std::optional<bool> freeze;            // holds the frame at sourceStart for the whole clip
    std::optional<ReverseSource> reversedFrom;
    std::optional<bool> reversed;
    std::optional<SpeedRamp> ramp;
    std::optional<bool> captioned;

    double end() const { return start + duration; }
    bool isFreeze() const { return freeze.value_or(false); }
    bool isCaptioned() const { return captioned.value_or(false); }
    // Reversed when flagged so or when it records what it was reversed from.
    bool isReversed() const { return reversed.value_or(false) || reversedFrom.has_value(); }
    // Plays media over time and is not a freeze frame: speed, ramps and the source mapping apply.
    bool isRetimable() const { return (kind == ClipKind::video || kind == ClipKind::audio) && !isFreeze(); }
    // Video, image or solid: a ClipTransform applies.
    bool isTransformable() const { return kind == ClipKind::video || kind == ClipKind::image || kind == ClipKind::solid; }

    // Time mapping between timeline and source seconds; the ramp counts only on a retimable clip.
    bool hasRamp() const;
    double sourceTime(double t) const;               // source second shown at timeline second t
    double timelineSpan(double a, double b) const;   // timeline seconds that play source a...b
    double sourceSpan() const;                       // source seconds the clip covers
    double speedAt(double s) const;                  // speed at source second s
    std::pair<double, double> speedRange() const;    // (lowest, highest) speed it plays at
    // Timeline seconds of media before its start, down to source second `first` (where its file's content
    // starts, see SourceBounds); infinite for a clip that plays no media seconds.
    double headMargin(double first) const;

    // Length edits: the end moves to t (start kept), or the start moves to t (end and sync kept).
    void setEnd(double t);
    void cutHead(double t);

    // The level of its fades at timeline second t, 0...1.
    double fadeLevel(double t) const;

    friend bool operator==(const Clip&, const Clip&) = default;
};

}  // namespace lumivane
