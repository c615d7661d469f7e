#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

namespace lumivane {

// Text measured in the characters a person sees (extended grapheme clusters: "e" + U+0301 is one, a flag
// is one, "\r\n" is one), for names and request texts held as UTF-16. Pure; any thread.
namespace textcharacters {

// How many characters the text holds.
std::size_t count(QStringView text);
// The first n characters (all of the text when it holds fewer).
QStringView first(QStringView text, std::size_t n);
// The last n characters (all of the text when it holds fewer).
QStringView last(QStringView text, std::size_t n);
// Spaces (every space separator, the no-break space too) and tabs trimmed from both ends; line breaks
// stay.
QStringView trimSpacesAndTabs(QStringView text);
// A letter, mark or number of any script. A surrogate half alone is none of them.
bool isAlphanumeric(QChar c);

}  // namespace textcharacters

}  // namespace lumivane
