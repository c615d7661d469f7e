#include "model/Utf8.h"

#include <cstdint>
#include <cstring>

namespace lumivane {

namespace {

// The length of the valid sequence that begins at p, or 0 when none does; its code point goes to `point`.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end, char32_t* point = nullptr) {
    const unsigned lead = *p;
    if (lead < 0x80) {
        if (point) *point = lead;
        return 1;
    }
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
    if (point) *point = cp;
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

bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trimmedOfWhiteSpace(std::string_view text) {
    const unsigned char* const begin = bytesOf(text);
    const unsigned char* const end = begin + text.size();
    // Walks the characters once: where the first one that is not white space begins, and where the last
    // one ends. A byte that begins no valid sequence is a character of its own, never white space.
    const unsigned char* from = nullptr;
    const unsigned char* to = begin;
    for (const unsigned char* p = begin; p < end;) {
        char32_t c = 0;
        const std::size_t length = sequenceLength(p, end, &c);
        const std::size_t step = length == 0 ? 1 : length;
        if (length == 0 || !isWhiteSpace(c)) {
            if (!from) from = p;
            to = p + step;
        }
        p += step;
    }
    if (!from) return text.substr(0, 0);
    return text.substr(static_cast<std::size_t>(from - begin), static_cast<std::size_t>(to - from));
}

std::string quotedExcerpt(std::string_view text, std::size_t longest) {
    if (text.size() <= longest) return std::string(text);
    std::size_t cut = longest;
    // Back to the start of the character that would be split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "\u2026";
}

}  // namespace lumivane
