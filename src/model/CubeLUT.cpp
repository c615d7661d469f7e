/*
 * Turns .cube text into a checked table of floats and blends colours out of it. The parser cuts
 * the text into lines, trims each one and splits it at spaces, then takes it as a size, a colour
 * or nothing. Colours pile up in file order whatever the size says, and the two are compared only
 * after the last line, so a size line may come after the colours. Sampling relies on that check,
 * since it indexes the table without testing bounds.
 */
#include "model/CubeLUT.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/Utf8.h"

namespace lumivane {

namespace {

// The multiplication starts from a size_t so that it is not done in int; the result is 50,331,648
// floats.
constexpr std::size_t kMaxValues = std::size_t{3} * CubeLUT::maxSize * CubeLUT::maxSize * CubeLUT::maxSize;

const auto* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The length of the line break at i (U+000A…U+000D, U+0085, U+2028, U+2029), or 0.
std::size_t lineBreakAt(std::string_view s, std::size_t i) {
    const unsigned char* b = bytesOf(s);
    if (b[i] >= 0x0A && b[i] <= 0x0D)
        return 1;
    // The length tests come before the later bytes are read, so a lead byte at the very end of the
    // text is not read past.
    if (b[i] == 0xC2 && i + 1 < s.size() && b[i + 1] == 0x85)
        return 2;
    if (b[i] == 0xE2 && i + 2 < s.size() && b[i + 1] == 0x80 && (b[i + 2] == 0xA8 || b[i + 2] == 0xA9))
        return 3;
    return 0;
}

// Tab and the space separators: U+0020, U+00A0, U+1680, U+2000…U+200A, U+202F, U+205F, U+3000.
bool isSpaceSequence(std::string_view s) {
    // Matches only when the slice is exactly one separator. The range test on the third byte has
    // no lower bound because a UTF-8 continuation byte is at least 0x80, which makes the checks
    // depend on parse having tested the encoding.
    const unsigned char* b = bytesOf(s);
    switch (s.size()) {
        case 1:
            return b[0] == ' ' || b[0] == '\t';
        case 2:
            return b[0] == 0xC2 && b[1] == 0xA0;
        case 3:
            return (b[0] == 0xE1 && b[1] == 0x9A && b[2] == 0x80) ||
                   (b[0] == 0xE2 && b[1] == 0x80 && (b[2] <= 0x8A || b[2] == 0xAF)) ||
                   (b[0] == 0xE2 && b[1] == 0x81 && b[2] == 0x9F) || (b[0] == 0xE3 && b[1] == 0x80 && b[2] == 0x80);
        default:
            return false;
    }
}

std::string_view trimmed(std::string_view line) {
    // Each removal restarts the search at length 1, so mixed runs of one-, two- and three-byte
    // spaces go from both ends. A match at the end cannot be the tail of another character,
    // because every accepted sequence begins with an ASCII or lead byte.
    for (bool trimming = true; trimming && !line.empty();) {
        trimming = false;
        for (std::size_t n = 1; n <= 3 && n <= line.size(); ++n) {
            if (isSpaceSequence(line.substr(0, n))) {
                line.remove_prefix(n);
                trimming = true;
                break;
            }
            if (isSpaceSequence(line.substr(line.size() - n))) {
                line.remove_suffix(n);
                trimming = true;
                break;
            }
        }
    }
    return line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A token that reads completely as a 32-bit float in decimal or scientific notation (an optional sign,
// no infinities or NaNs). A value too small for a float becomes 0 or a subnormal; one too large is no float.
bool readFloat(std::string_view token, float& out) {
    const char* first = token.data();
    const char* const end = first + token.size();
    const char* digits = first;
    if (digits != end && *digits == '+')
        first = ++digits;  // from_chars takes no plus sign
    else if (digits != end && *digits == '-')
        ++digits;
    // Requiring a digit or point here keeps out "inf" and "nan", which from_chars would accept,
    // and doubled signs such as "+-1".
    if (digits == end || !(isDigit(*digits) || *digits == '.'))
        return false;
    const auto [stop, error] = std::from_chars(first, end, out, std::chars_format::general);
    if (stop != end)
        return false;
    if (error == std::errc())
        return true;
    if (error != std::errc::result_out_of_range)
        return false;
    // The float error is the same for too large and too small, so a second reading as a double
    // tells them apart: 1e-50 is below 1 and is cast to 0, while 1e40 is refused.
    double wide = 0;
    const auto [wideStop, wideError] = std::from_chars(first, end, wide, std::chars_format::general);
    if (wideError != std::errc() || wideStop != end || !(std::fabs(wide) < 1))
        return false;
    out = static_cast<float>(wide);
    return true;
}

// A decimal integer with an optional sign, or 0 when the token is not one.
long long readSize(std::string_view token) {
    // A plus sign is dropped only before something other than a minus, so "+-5" still fails and
    // gives 0. Text left over after the number, as in "33.0", gives 0 too.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-')
        token.remove_prefix(1);
    long long value = 0;
    const auto [stop, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && stop == token.data() + token.size() ? value : 0;
}

Error badLUT(const std::string& why) { return makeError(ErrorKind::badInput, "The LUT file " + why + "."); }

}  // namespace

Result<CubeLUT> CubeLUT::parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);  // a byte-order mark is not part of the first line
    if (!isUTF8(text))
        return badLUT("isn't UTF-8 text");

    long long size = 0;
    std::vector<float> values;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i <= text.size();) {
        // The end of the text counts as a break, so a last line without one is still read. CR LF
        // is seen as two breaks with an empty line between them, which is skipped.
        const std::size_t breakLength = i < text.size() ? lineBreakAt(text, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        const std::string_view line = trimmed(text.substr(lineStart, i - lineStart));
        i += breakLength;
        lineStart = i;
        if (line.empty() || line.front() == '#')
            continue;

        std::string_view tokens[3];
        int count = 0;
        // Counting stops at four, which stands for "more than three". Repeated spaces yield no
        // empty tokens.
        for (std::size_t from = 0; from < line.size() && count <= 3;) {
            std::size_t to = line.find(' ', from);
            if (to == std::string_view::npos)
                to = line.size();
            if (to > from) {
                if (count < 3)
                    tokens[count] = line.substr(from, to - from);
                ++count;
            }
            from = to + 1;
        }

        // Tokens after the number are ignored. An unreadable size sets 0, replacing an earlier
        // good one, and the check after the loop then fails unless a later line sets it again.
        if (count >= 2 && tokens[0] == "LUT_3D_SIZE") {
            size = readSize(tokens[1]);
            // Reserving only for a size in range keeps the product from overflowing and a huge
            // number from asking for huge memory.
            if (size >= minSize && size <= maxSize)
                values.reserve(static_cast<std::size_t>(3 * size * size * size));
        } else if (count == 3) {
            float rgb[3];
            if (readFloat(tokens[0], rgb[0]) && readFloat(tokens[1], rgb[1]) && readFloat(tokens[2], rgb[2])) {
                // Values arrive in threes and the limit is a multiple of three, so testing for
                // equality cannot miss it.
                if (values.size() == kMaxValues)
                    return badLUT("has more colours than the largest table holds");
                values.insert(values.end(), rgb, rgb + 3);
            }
        }
    }

    if (size < minSize || size > maxSize)
        return badLUT("has no LUT_3D_SIZE between 2 and 256");
    const auto needed = static_cast<std::size_t>(size * size * size);
    if (values.size() != needed * 3)
        return badLUT("has " + std::to_string(values.size() / 3) + " colours where its size of " +
                      std::to_string(size) + " needs " + std::to_string(needed));
    return CubeLUT(static_cast<int>(size), std::move(values));
}

RGB CubeLUT::sample(const RGB& colour) const {
    int low[3];
    double f[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double p = clamp01(colour[axis]) * (size_ - 1);
        // Stopping at size - 2 keeps the upper neighbour inside the table: with 33 points, a
        // channel of 1 gives p = 32, low = 31 and f = 1, which is exactly the last point.
        low[axis] = std::min(static_cast<int>(p), size_ - 2);
        f[axis] = p - low[axis];
    }
    const auto n = static_cast<std::size_t>(size_);
    const std::size_t r0 = low[0], g0 = low[1], b0 = low[2];
    auto at = [&](std::size_t r, std::size_t g, std::size_t b, int c) -> double {
        // With n = 2, the red at r 1, g 0, b 1 is at 3 * (1 + 2 * (0 + 2 * 1)) = 15.
        return values_[3 * (r + n * (g + n * b)) + c];
    };
    RGB out;
    for (int c = 0; c < 3; ++c) {
        auto alongRed = [&](std::size_t g, std::size_t b) {
            return at(r0, g, b, c) * (1 - f[0]) + at(r0 + 1, g, b, c) * f[0];
        };
        auto alongGreen = [&](std::size_t b) { return alongRed(g0, b) * (1 - f[1]) + alongRed(g0 + 1, b) * f[1]; };
        // Four blends along red feed two along green and one along blue, so eight table points are
        // weighed for each channel.
        out[c] = alongGreen(b0) * (1 - f[2]) + alongGreen(b0 + 1) * f[2];
    }
    return out;
}

}  // namespace lumivane
