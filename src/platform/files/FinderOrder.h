#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The order a file manager lists names in: letters without regard to case, runs of digits by their
// value ("Take 2" before "take 3" before "Take 10"), everything else by the person's language (English
// when the locale names none, as under C.UTF-8, where numeric order would otherwise be lost). Names
// that compare equal keep their order. Any thread: each thread has its own collator.

bool finderLess(std::string_view a, std::string_view b);

// Sorts the texts (stable).
void sortInFinderOrder(std::vector<std::string>& texts);

}  // namespace lumivane
