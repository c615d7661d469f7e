/*
 * Builds the new history in a fresh list and leaves the caller's list untouched.
 */
#include "model/MagicHistoryAdd.h"

#include "model/Utf8.h"

namespace lumivane::MagicHistory {

std::optional<std::vector<Entry>> add(std::string_view text, MagicAgentTab tab, const std::vector<Entry>& history, Date now) {
    const std::string_view words = trimmedOfWhiteSpace(text);
    if (words.empty()) return std::nullopt;
    std::vector<Entry> out;
    out.reserve(capacity);
    out.push_back(Entry{std::string(words), std::string(rawValue(tab)), now});
    for (const Entry& e : history) {
        // The new entry counts towards the limit: of 20 old entries, the last falls off, unless
        // one repeats the text, when the other 19 all stay.
        if (out.size() == capacity) break;
        if (e.text != words) out.push_back(e);
    }
    return out;
}

}  // namespace lumivane::MagicHistory
