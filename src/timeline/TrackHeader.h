#pragma once

#include <QString>
#include <QWidget>

#include "model/Track.h"

class QMenu;

namespace lumivane {

class EditorModel;
class GainPill;
class LetterToggle;
class LevelMeter;
class MiniKey;

// The header of one track row: its short name ("V1", "A2", faint when the track is dimmed) with an arrow
// when it ducks under another track, hide (video) or mute and solo (audio), lock, and for audio tracks a
// level meter and the gain pill. Its context menu holds the ducking choices (audio), adding tracks and,
// when another track of the kind is left, deleting this one. Every toggle and choice is one commit; a
// gain drag or entry one undo step. Made once per track and updated in place.
//
// Thread contract: main thread only.
class TrackHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 176;

    explicit TrackHeader(EditorModel& model, QWidget* parent = nullptr);

    // Shows a track: its copy, the label and whether another track of its kind exists.
    void setTrack(const Track& track, const QString& label, bool canDelete);

    const Track& track() const { return track_; }
    const QString& label() const { return label_; }
    bool canDelete() const { return canDelete_; }
    // Locked; or, audio, not heard; or, video, hidden.
    bool dimmed() const;
    bool showsDuckArrow() const { return track_.duckUnder.has_value(); }

    MiniKey& hideKey() const { return *hide_; }
    LetterToggle& muteKey() const { return *mute_; }
    LetterToggle& soloKey() const { return *solo_; }
    MiniKey& lockKey() const { return *lock_; }
    LevelMeter& meter() const { return *meter_; }
    GainPill& gainPill() const { return *gain_; }

    // The context menu as it is now (the caller owns it).
    QMenu* makeMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void flip(bool Track::*field);
    QRectF arrowRect() const;

    EditorModel& model_;
    Track track_;
    QString label_;
    bool canDelete_ = false;
    MiniKey* hide_;
    LetterToggle* mute_;
    LetterToggle* solo_;
    MiniKey* lock_;
    QWidget* meterBox_;
    LevelMeter* meter_;
    GainPill* gain_;
};

}  // namespace lumivane
