#pragma once

#include <string>
#include <string_view>

namespace lumivane {

// Strict UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF). Project files are
// UTF-8 text, so a file name whose bytes are not cannot be stored in one. Any thread.

bool isUTF8(std::string_view text);

// The text with every byte that does not begin a valid sequence replaced by U+FFFD, for showing a
// name that is not UTF-8 to the person.
std::string withReplacementCharacters(std::string_view text);

// White space and line breaks as Unicode counts them (the White_Space property): tab, line feed,
// vertical tab, form feed, carriage return, space, U+0085, U+00A0, U+1680, U+2000…U+200A, U+2028,
// U+2029, U+202F, U+205F and U+3000. Zero-width characters (U+200B, U+FEFF) are not white space.
bool isWhiteSpace(char32_t c);
// The text without the white space and line breaks at both ends.
std::string_view trimmedOfWhiteSpace(std::string_view text);

// The text as an error sentence may quote it: whole when it has at most `longest` bytes, else its
// first characters up to that many bytes followed by "…", so that an answer never echoes a huge argument.
inline constexpr std::size_t longestQuote = 200;
std::string quotedExcerpt(std::string_view text, std::size_t longest = longestQuote);

}  // namespace lumivane
