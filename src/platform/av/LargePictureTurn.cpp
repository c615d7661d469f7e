#include "platform/av/LargePictureTurn.h"

#include <cstdint>

namespace lumivane::av {

namespace {

constexpr std::int64_t largestWithoutTurn = std::int64_t{3840} * 2160;

std::mutex& turns() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

bool LargePictureTurn::needed(int width, int height) {
    return width > 0 && height > 0 && std::int64_t{width} * height > largestWithoutTurn;
}

LargePictureTurn::LargePictureTurn(int width, int height) {
    if (needed(width, height)) turn_ = std::unique_lock(turns());
}

}  // namespace lumivane::av
