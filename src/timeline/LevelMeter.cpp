/*
 * Turns a level reading into a column of coloured segments. The meter state's signals lead to
 * readingChanged, which updates the tooltip and asks for a repaint; painting then fetches the
 * reading again and has face work out the colours. No reading is stored in the widget, so a paint
 * shows what the meter state holds at that moment.
 */
#include "timeline/LevelMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "playback/MeterState.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// The lit count for a level: (level + 60) ÷ 60 × count, within 0…count, cut to a whole number.
int segmentsFor(double dB, int count) {
    // At −30 dB a meter of 20 segments lights 30 ÷ 60 × 20 = 10.
    const double x = (dB + 60) / 60 * count;
    // Written as a negated test so that NaN also gives 0; it must not reach the cast to int. Minus
    // infinity ends here too.
    if (!(x > 0)) return 0;
    return static_cast<int>(std::min(x, double(count)));
}

}  // namespace

int LevelMeter::segmentCount(double height) {
    // A segment and its gap take 3 points, and the topmost needs no gap, hence the + 1. One row is
    // kept for the clipping mark: 62 points give 21 rows and 20 segments. Very low meters still
    // get 3 segments.
    const int rows = static_cast<int>(std::floor((height + 1) / 3));
    return std::max(rows, 4) - 1;
}

LevelMeter::Face LevelMeter::face(double height, const MeterReading& reading) {
    const int count = segmentCount(height);
    const int lit = segmentsFor(reading.level, count);
    // The index of the segment holding the peak, not a count: with 20 segments a peak of −6 dB
    // gives 18 − 1 = 17. A peak too low to light anything gives −1, which matches no segment.
    const int peak = segmentsFor(reading.peak, count) - 1;
    Face face;
    for (int i = 0; i < count; ++i) {
        const bool on = i < lit || (i == peak && reading.peak > -59.5);
        face.lit.push_back(on);
        // The dB value at the segment's upper edge decides its colour, whatever the level is. Of
        // 20 segments the top one ends at 0 dB and is hot, while the 17th ends at −9 and is warm.
        const double top = -60 * (1 - double(i + 1) / count);
        face.segments.push_back(!on          ? Palette::wellColor()
                                : top > -3   ? Palette::meterHotColor()
                                : top > -12  ? Palette::meterWarmColor()
                                             : Palette::meterLowColor());
    }
    face.clipMark = reading.clipped ? Palette::meterHotColor() : Palette::wellColor();
    return face;
}

LevelMeter::LevelMeter(MeterState& meters, std::optional<Uuid> track, Side side, QWidget* parent)
    : QWidget(parent), meters_(meters), track_(track), side_(side) {
    setFocusPolicy(Qt::NoFocus);
    // A track's meter follows the track readings, an output meter its channel's.
    connect(&meters, &MeterState::tracksChanged, this, [this] {
        if (track_) readingChanged();
    });
    // Both connections are made for every meter and test track_ when they fire, so setTrack can
    // switch between a track and the output without reconnecting. The side is fixed at
    // construction.
    connect(&meters, side == Side::left    ? &MeterState::masterLeftChanged
                     : side == Side::right ? &MeterState::masterRightChanged
                                           : &MeterState::masterChanged,
            this, [this] {
                if (!track_) readingChanged();
            });
    readingChanged();
}

void LevelMeter::setTrack(std::optional<Uuid> track) {
    if (track == track_) return;
    track_ = track;
    readingChanged();
}

MeterReading LevelMeter::reading() const {
    if (track_) {
        const auto found = meters_.tracks().find(*track_);
        return found == meters_.tracks().end() ? MeterReading::silent() : found->second;
    }
    switch (side_) {
    case Side::left: return meters_.masterLeft();
    case Side::right: return meters_.masterRight();
    case Side::both: break;
    }
    return meters_.master();
}

void LevelMeter::readingChanged() {
    const QString help = reading().clipped ? QStringLiteral("Clipping") : QStringLiteral("Level");
    if (toolTip() != help) setToolTip(help);
    update();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Face f = face(height(), reading());
    const double w = width();
    double y = height() - 2;
    for (const QColor& colour : f.segments) {
        painter.fillRect(QRectF(0, y, w, 2), colour);
        y -= 3;
    }
    // The loop leaves y one step above the top segment, which is the mark's row. At 62 points, 20
    // segments start at y = 60 and bring it to 0.
    painter.fillRect(QRectF(0, y, w, 2), f.clipMark);
}

}  // namespace lumivane
