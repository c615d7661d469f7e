#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Text as a person reads it, for captions and transcript search. Texts are UTF-8; a byte that is not part
// of valid UTF-8 counts as one character of its own. Whitespace and letters are told apart by code point
// with Qt's Unicode tables; characters are counted as extended grapheme clusters. Pure; any thread.

// The characters a person sees: one per extended grapheme cluster ("e" + U+0301 is one, "\r\n" is one).
std::size_t characterCount(std::string_view text);

// Where the text may be cut without splitting a character: the largest offset at or before byte `at`
// (the first byte of a code point, or the end) at which a character ends; 0 when the first character
// reaches past `at`. What lies before `at` and its one next code point are looked at, nothing further.
std::size_t characterBoundaryAtOrBefore(std::string_view text, std::size_t at);

// The runs of text between whitespace characters (every Unicode whitespace character, line breaks
// included), in order, empty runs dropped: "  a  b " gives "a" and "b".
std::vector<std::string> splitAtWhitespace(std::string_view text);

// True when nothing is left once space characters (the Unicode space separators) and tabs are trimmed
// from both ends; line breaks do not count as blank.
bool isBlank(std::string_view text);

// True when the text's last character is ".", "?" or "!": such a word ends a sentence (also "Mr.").
bool endsSentence(std::string_view text);

// The search words of a text: the whole text lower-cased (full Unicode lower-casing), then cut into the
// maximal runs of letters, numbers (of any script) and the plain apostrophe "'"; every other character
// separates. "Don't STOP—now!" gives "don't", "stop", "now"; "well-known" gives "well", "known";
// "it’s" (typographic apostrophe) gives "it", "s".
std::vector<std::string> lowercasedWords(std::string_view text);

// An ASCII byte as it stands in a search word: a letter lower-cased, a digit or "'" as it is; '\0' for any
// other ASCII byte, which separates words. Bytes from 0x80 up are not ASCII: the answer is '\0' for them too.
constexpr char asciiSearchByte(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\'' ? c : '\0';
}

}  // namespace lumivane
