#include "analysis/Transcript.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analysis/TextUnits.h"

namespace lumivane {

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin());
}

// The words from..to-1 (clamped) joined with single spaces.
std::string joined(const std::vector<Transcript::Word>& words, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < std::min(to, words.size()); ++i) {
        if (i > from) text += ' ';
        text += words[i].text;
    }
    return text;
}

// Each word's key: its first search word, or "" (which matches nothing) when it has none.
std::vector<std::string> wordKeys(const std::vector<Transcript::Word>& words) {
    std::vector<std::string> keys;
    keys.reserve(words.size());
    for (const Transcript::Word& word : words) {
        std::vector<std::string> found = lowercasedWords(word.text);
        keys.push_back(found.empty() ? std::string() : std::move(found.front()));
    }
    return keys;
}

// Whether the phrase words stand at `at` in `said`: all equal, the last one equal or (with prefix) a
// beginning. The caller makes sure the window fits.
bool matchesAt(const std::vector<std::string>& phrase, bool prefix, const std::vector<std::string>& said,
               std::size_t at) {
    const std::size_t last = phrase.size() - 1;
    for (std::size_t k = 0; k < last; ++k)
        if (said[at + k] != phrase[k]) return false;
    const std::string& spoken = said[at + last];
    if (spoken.empty()) return false;
    return prefix ? startsWith(spoken, phrase[last]) : spoken == phrase[last];
}

// Eight bytes at a time for the common spoken word: ASCII letters only. On bytes below 0x80, adding a byte
// constant never carries into the next byte.
constexpr std::uint64_t eachByte = 0x0101010101010101ull;
constexpr std::uint64_t highBits = 0x8080808080808080ull;

// Lowers the eight bytes in `chunk` to `lowered` and says whether each byte that `counted` marks (0x80 in
// it) is an ASCII letter. A byte from 0x80 up anywhere fails. Below 0x80, a byte with the case bit (0x20)
// set lies in "a".."z" exactly when the byte is a letter, and is then that letter in lower case.
constexpr bool lowerLetters(std::uint64_t chunk, std::uint64_t counted, std::uint64_t& lowered) {
    if (chunk & highBits) return false;
    lowered = chunk | 0x20 * eachByte;
    const std::uint64_t letters = (lowered + (0x80 - 'a') * eachByte) & ~(lowered + (0x7F - 'z') * eachByte);
    return (letters & counted) == counted;
}

// Writes the search bytes of a word of `size` bytes (1 or more) to `out` when every byte is an ASCII letter,
// and says whether it was so. May write up to 8 bytes past the word's end; on false, `out` holds nothing
// useful.
bool lowerAsciiLetters(const char* said, std::size_t size, char* out) {
    if constexpr (std::endian::native != std::endian::little) return false;
    std::uint64_t lowered = 0;
    if (size < 8) {
        // The bytes in the low end of one chunk, zeros above: two overlapping loads, or three single bytes.
        std::uint64_t chunk;
        if (size >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, said, 4);
            std::memcpy(&last, said + size - 4, 4);
            chunk = first | std::uint64_t(last) << (8 * (size - 4));
        } else {
            const auto at = [said](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(said[i])) << (8 * i); };
            chunk = at(0) | at(size / 2) | at(size - 1);
        }
        if (!lowerLetters(chunk, highBits >> (8 * (8 - size)), lowered)) return false;
        std::memcpy(out, &lowered, 8);
        return true;
    }
    // Whole chunks, the last one overlapping the one before when the size is not a multiple of 8.
    for (std::size_t at = 0;; at += 8) {
        if (at + 8 > size) at = size - 8;
        std::uint64_t chunk;
        std::memcpy(&chunk, said + at, 8);
        if (!lowerLetters(chunk, highBits, lowered)) return false;
        std::memcpy(out + at, &lowered, 8);
        if (at + 8 == size) return true;
    }
}

// The first place in [at, end) where `wanted` (one byte or more) stands, or null. Sixteen places are tried
// at once: only those where wanted's first, second and last bytes all stand are compared in full (in a
// search text, a space with the phrase's first letter after it, and its last letter further on). The last
// places, fewer than wanted's size plus 15, are left to memmem.
const char* findBytes(const char* at, const char* end, std::string_view wanted) {
    const std::size_t size = wanted.size();
#if defined(__SSE2__)
    if (size >= 2) {
        const auto bytesAt = [](const char* from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)); };
        const __m128i firstByte = _mm_set1_epi8(wanted[0]);
        const __m128i secondByte = _mm_set1_epi8(wanted[1]);
        const __m128i lastByte = _mm_set1_epi8(wanted.back());
        for (; end - at >= static_cast<std::ptrdiff_t>(size + 15); at += 16) {
            const __m128i firsts = _mm_cmpeq_epi8(bytesAt(at), firstByte);
            const __m128i seconds = _mm_cmpeq_epi8(bytesAt(at + 1), secondByte);
            const __m128i lasts = _mm_cmpeq_epi8(bytesAt(at + size - 1), lastByte);
            auto places = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(firsts, seconds), lasts)));
            for (; places; places &= places - 1) {
                const char* place = at + std::countr_zero(places);
                if (std::memcmp(place, wanted.data(), size) == 0) return place;
            }
        }
    }
#endif
    if (at >= end) return nullptr;
    return static_cast<const char*>(::memmem(at, static_cast<std::size_t>(end - at), wanted.data(), size));
}

}  // namespace

std::string Transcript::text(const std::vector<Word>& words) { return joined(words, 0, words.size()); }

std::vector<Transcript::Line> sentenceLines(const std::vector<Transcript::Word>& words, double maxGap) {
    std::vector<Transcript::Line> lines;
    std::string lastText;
    for (const Transcript::Word& word : words) {
        if (!lines.empty() && !endsSentence(lastText) && word.start - lines.back().end < maxGap) {
            lines.back().end = word.end;
            lines.back().text += ' ' + word.text;
        } else {
            lines.push_back({word.start, word.end, word.text});
        }
        lastText = word.text;
    }
    return lines;
}

std::vector<Transcript::Span> mergeTimeRanges(const std::vector<Transcript::Word>& words, double gap) {
    std::vector<Transcript::Span> spans;
    for (const Transcript::Word& word : words) {
        if (!spans.empty() && word.start - spans.back().end < gap)
            spans.back().end = std::max(spans.back().end, word.end);
        else
            spans.push_back({word.start, word.end});
    }
    return spans;
}

std::string Transcript::searchText(const std::vector<Word>& words) {
    // The same words as lowercasedWords(text(words)), made without joining the texts or a string per word.
    // A space with an ASCII character on each side always separates (no grapheme spans it), so an ASCII
    // word whose next word begins with ASCII is read on its own; runs of words that meet
    // otherwise are joined and read together.
    //
    // Per byte: the byte in a search word (low 8 bits; 0 for a separator) and what it is (bit 8 a word byte,
    // bit 9 a separator, bit 10 not ASCII).
    static constexpr auto bytes = [] {
        std::array<std::uint16_t, 256> byte{};
        for (int c = 0; c < 256; ++c) {
            const char lower = c < 0x80 ? asciiSearchByte(char(c)) : '\0';
            byte[std::size_t(c)] = std::uint16_t((c >= 0x80 ? 0x400 : lower ? 0x100 : 0x200) | static_cast<unsigned char>(lower));
        }
        return byte;
    }();
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    std::string text(words.size() * 8, '\0');  // spoken words are short: rarely made larger
    // The buffer's place and size, and the words', kept in locals: the bytes written through char pointers
    // could otherwise be any of them, to be read again after every word.
    char* buffer = text.data();
    std::size_t size = text.size();
    std::size_t used = 0;
    const auto room = [&](std::size_t bytes) {
        if (used + bytes > size) {
            text.resize(std::max(size * 2, used + bytes));
            buffer = text.data();
            size = text.size();
        }
        return buffer + used;
    };
    const Word* const spoken = words.data();
    const std::size_t count = words.size();
    for (std::size_t i = 0; i < count;) {
        const std::string& said = spoken[i].text;
        // An empty text's first byte is its terminating '\0': ASCII.
        const bool nextApart = i + 1 == count || ascii(*spoken[i + 1].text.c_str());
        if (nextApart && !said.empty()) {
            // Most spoken words are ASCII letters only: " " and the bytes lowered eight at a time. Others are
            // lowered byte by byte, then a look at what was met.
            char* const start = room(said.size() + said.size() / 2 + 9);
            *start = ' ';
            if (lowerAsciiLetters(said.data(), said.size(), start + 1)) {
                used += said.size() + 1;
                ++i;
                continue;
            }
            char* out = start + 1;
            unsigned kind = 0;
            for (const char c : said) {
                const std::uint16_t byte = bytes[static_cast<unsigned char>(c)];
                kind |= byte;
                *out++ = static_cast<char>(byte);
            }
            kind >>= 8;
            if (kind == 1) {
                used += said.size() + 1;
                ++i;
                continue;
            }
            if (!(kind & 4)) {
                // Separators inside: each run of word bytes after one space.
                out = start;
                bool inWord = false;
                for (const char c : said) {
                    const auto lower = static_cast<char>(bytes[static_cast<unsigned char>(c)]);
                    if (lower && !inWord) *out++ = ' ';
                    if (lower) *out++ = lower;
                    inWord = lower != '\0';
                }
                used += static_cast<std::size_t>(out - start);
                ++i;
                continue;
            }
        } else if (nextApart) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        const auto apart = [&](const std::string& before, const std::string& after) {
            return (before.empty() || ascii(before.back())) && (after.empty() || ascii(after.front()));
        };
        while (end < words.size() && !apart(words[end - 1].text, words[end].text)) ++end;
        for (const std::string& word : lowercasedWords(joined(words, i, end))) {
            char* out = room(word.size() + 1);
            *out = ' ';
            std::copy(word.begin(), word.end(), out + 1);
            used += word.size() + 1;
        }
        i = end;
    }
    text.resize(used);
    return text;
}

bool Transcript::containsPhrase(std::string_view phrase, bool prefix, const std::vector<Word>& words) {
    return containsPhrase(lowercasedWords(phrase), prefix, searchText(words));
}

bool Transcript::containsPhrase(const std::vector<std::string>& phraseWords, bool prefix, std::string_view searchText) {
    if (phraseWords.empty()) return false;
    // Search words hold no spaces, so " p1 p2 … pn" found in the search text starts at a word and matches
    // whole words up to pn, which must end there too unless it may be a beginning.
    std::string wanted;
    for (const std::string& word : phraseWords) {
        wanted += ' ';
        wanted += word;
    }
    const char* begin = searchText.data();
    const char* end = begin + searchText.size();
    for (const char* at = begin; at < end;) {
        const char* found = findBytes(at, end, wanted);
        if (!found) return false;
        const char* after = found + wanted.size();
        if (prefix || after == end || *after == ' ') return true;
        at = found + 1;
    }
    return false;
}

std::optional<Transcript::Snippet> Transcript::findPhrase(std::string_view phrase, bool prefix,
                                                          const std::vector<Word>& words) {
    const std::vector<std::string> p = lowercasedWords(phrase);
    if (p.empty() || words.size() < p.size()) return std::nullopt;
    const std::vector<std::string> keys = wordKeys(words);
    for (std::size_t j = 0; j + p.size() <= words.size(); ++j) {
        if (!matchesAt(p, prefix, keys, j)) continue;
        const std::size_t e = j + p.size();
        Snippet snippet;
        snippet.before = (j >= 4 ? "…" : "") + joined(words, j >= 3 ? j - 3 : 0, j);
        snippet.match = joined(words, j, e);
        snippet.after = joined(words, e, e + 4) + (e + 4 < words.size() ? "…" : "");
        return snippet;
    }
    return std::nullopt;
}

std::vector<Transcript::Match> Transcript::phraseMatches(std::string_view phrase, const std::vector<Word>& words) {
    std::vector<Match> matches;
    const std::vector<std::string> p = lowercasedWords(phrase);
    if (p.empty() || words.size() < p.size()) return matches;
    const std::vector<std::string> keys = wordKeys(words);
    for (std::size_t j = 0; j + p.size() <= words.size(); ++j) {
        if (!matchesAt(p, false, keys, j)) continue;
        matches.push_back({words[j].start, words[j + p.size() - 1].end,
                           joined(words, j >= 4 ? j - 4 : 0, j + p.size() + 5)});
    }
    return matches;
}

}  // namespace lumivane
