#pragma once

#include <cstddef>
#include <cstdint>

namespace lumivane::av {

// The pictures that one decoder, encoder, frame pool or export pipeline holds at once are counted against
// this many bytes, so that media of 8192 × 8192 pixels (100 MB a decoded picture, 256 MB composed) keeps a
// few pictures in memory where HD keeps dozens, and no file can make the program hold gigabytes of them.
inline constexpr std::size_t pictureBudgetBytes = std::size_t{256} << 20;

// An encoder looks ahead over many pictures to place its bits well; it gets four budgets, which leave the
// presets' own numbers untouched up to 4K (x264 itself keeps several pictures' worth of tables besides).
inline constexpr std::size_t encoderBudgetBytes = 4 * pictureBudgetBytes;

// Pictures of more pixels than a 4K frame are very large: they get the frugal paths (turns for background
// decoding, decoded planes handed on to an export's encoder).
inline constexpr std::int64_t largestOrdinaryPicture = std::int64_t{3840} * 2160;

// How many pictures of `bytesPerPicture` fit the budget: at least 1, at most `most`. Any thread.
inline int picturesWithinBudget(std::size_t bytesPerPicture, int most, std::size_t budget = pictureBudgetBytes) {
    if (most < 1) return 1;
    if (bytesPerPicture == 0) return most;
    const std::size_t fit = budget / bytesPerPicture;
    return fit < 1 ? 1 : fit > static_cast<std::size_t>(most) ? most : static_cast<int>(fit);
}

// The bytes of a decoded 4:2:0 picture and of a composed BGRA picture of this size.
inline std::size_t yuv420Bytes(int width, int height) {
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2 : 0;
}
inline std::size_t bgraBytes(int width, int height) {
    return width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 : 0;
}

// Pictures of more than a quarter budget as 4:2:0 (past about 8192 × 5460) are the largest: an encoder of
// them keeps only what it can't do without, and an export passes them to it one at a time.
inline bool isLargestPicture(int width, int height) { return yuv420Bytes(width, height) > pictureBudgetBytes / 4; }

}  // namespace lumivane::av
