#pragma once

#include <QObject>

#include <cstdint>

namespace lumivane {

// The playhead's frame number, published once per frame rather than once per display refresh.
//
// Thread contract: main thread only.
class Clock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    std::int64_t frame() const { return frame_; }

    // frame = time × fps rounded, halves away from zero; published only when it changes. A product
    // beyond the 64-bit range gives the nearest end of the range; one that is not a number is
    // ignored.
    void update(double time, double fps);

signals:
    void frameChanged(std::int64_t frame);

private:
    std::int64_t frame_ = 0;
};

}  // namespace lumivane
