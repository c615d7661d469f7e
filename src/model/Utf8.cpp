#include "model/Utf8.h"

#include <cstdint>
#include <cstring>

namespace lumivane {

namespace {

// The length of the valid sequence that begins at p, or 0 when none does.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned lead = *p;
    if (lead < 0x80) return 1;
    int more;
    std::uint32_t cp;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (end - p <= more) return 0;
    for (int k = 1; k <= more; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return static_cast<std::size_t>(more) + 1;
}

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

bool isUTF8(std::string_view text) {
    const unsigned char* p = bytesOf(text);
    const unsigned char* const end = p + text.size();
    while (p < end) {
        // Plain ASCII eight bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const std::size_t length = sequenceLength(p, end);
        if (length == 0) return false;
        p += length;
    }
    return true;
}

std::string withReplacementCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const unsigned char* p = bytesOf(text);
    const unsigned char* const end = p + text.size();
    while (p < end) {
        const std::size_t length = sequenceLength(p, end);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), length);
        p += length;
    }
    return out;
}

std::string quotedExcerpt(std::string_view text, std::size_t longest) {
    if (text.size() <= longest) return std::string(text);
    std::size_t cut = longest;
    // Back to the start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "\u2026";
}

}  // namespace lumivane
