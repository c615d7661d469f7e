#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

#include "model/Uuid.h"
#include "playback/MeterReading.h"

namespace lumivane {

class MeterState;

// A thin vertical level meter: stacked segments 2 points high and 1 apart, bottom-aligned, with a clipping
// mark on top. A track's meter shows that track's reading (silent when there is none); a meter without a
// track shows the output: both channels, the left or the right. It repaints itself alone when its reading
// is published, so meters moving during playback repaint nothing else. Users fix its width (6 in a track
// header, 4 in the transport bar).
//
// Thread contract: main thread only.
class LevelMeter : public QWidget {
    Q_OBJECT

public:
    enum class Side { both, left, right };

    // What a meter of a height shows for a reading: its segments' colours from the lowest up and the
    // clipping mark's colour (in the theme's colours of the moment).
    struct Face {
        std::vector<QColor> segments;
        QColor clipMark;
        std::vector<bool> lit;  // by segment
    };
    static int segmentCount(double height);
    static Face face(double height, const MeterReading& reading);

    LevelMeter(MeterState& meters, std::optional<Uuid> track, Side side = Side::both, QWidget* parent = nullptr);

    void setTrack(std::optional<Uuid> track);
    MeterReading reading() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void readingChanged();

    MeterState& meters_;
    std::optional<Uuid> track_;
    Side side_;
};

}  // namespace lumivane
