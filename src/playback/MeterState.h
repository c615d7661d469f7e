#pragma once

#include <QObject>

#include <map>
#include <string>

#include "model/Uuid.h"
#include "platform/audio/HostClock.h"
#include "playback/MeterReading.h"

namespace lumivane {

class MediaStore;
struct Project;

// The level meters: one per audio track and the output meters (master, left, right). They don't
// listen to the sound being played: each update reads the levels the timeline would have at a time
// from the waveform summaries of the media store (the last 30 ms before the time, through each clip's
// gain, fades and speed and each track's gain, mute and solo) and moves the readings with fast attack,
// a limited fall per update, a held peak and a falling peak.
//
// Published readings change only when they move by more than 0.2 dB or their clipped flag flips, and
// each change is announced by its signal. Each update moves on from the published readings; the peak
// holds follow every update.
//
// Thread contract: main thread only.
class MeterState : public QObject {
    Q_OBJECT

public:
    // Ballistics, per update (once per display refresh).
    static constexpr double releasePerUpdate = 4;  // dB a level may fall
    static constexpr double peakFallPerUpdate = 2; // dB a peak falls once its hold is over
    static constexpr double peakHoldSeconds = 0.5;
    static constexpr double floorDB = -60;
    static constexpr double clipDB = -0.1;
    static constexpr double noticeableDB = 0.2;
    static constexpr double windowSeconds = 0.03;  // of timeline time, before the time metered

    // clock: the media clock that times the peak hold.
    explicit MeterState(HostClock clock = {}, QObject* parent = nullptr);

    // Once per tick. live: the timeline is heard (playing, or a scrub snippet sounded within 0.13 s, in
    // which case time is that snippet's); not live makes every reading silent.
    void update(const Project& project, MediaStore& media, bool live, double time);

    // Published readings; a track missing from `tracks` reads silent.
    const std::map<Uuid, MeterReading>& tracks() const { return tracks_; }
    const MeterReading& master() const { return master_; }
    const MeterReading& masterLeft() const { return masterLeft_; }
    const MeterReading& masterRight() const { return masterRight_; }
    // Whether the last update was not live.
    bool stopped() const { return stopped_; }

signals:
    void tracksChanged();
    void masterChanged();
    void masterLeftChanged();
    void masterRightChanged();

private:
    MeterReading move(double value, const MeterReading& old, const std::string& key, double now);

    const HostClock clock_;
    std::map<Uuid, MeterReading> tracks_;
    MeterReading master_, masterLeft_, masterRight_;
    std::map<std::string, double> holdUntil_;
    bool stopped_ = false;
};

}  // namespace lumivane
