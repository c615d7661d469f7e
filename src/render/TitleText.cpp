/*
 * Bounds the length of title text by counting UTF-8 code points and cutting at a byte offset.
 * cutLongTitles runs keptTitleText on each clip, takes a smaller byte size as the sign that
 * something was dropped, and records the old count before it writes the shorter string.
 * cutTitleMessage turns such a record into text.
 */
#include "render/TitleText.h"

#include "analysis/TextUnits.h"

namespace lumivane {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: in C3 A9 (é) the first byte starts the
// character and A9 continues it.
bool continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string_view keptTitleText(std::string_view text) {
    // No more bytes than characters allowed: nothing to count.
    if (text.size() <= longestTitleText) return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (continues(text[i])) continue;
        // Met only at the first byte of the code point past the bound, so text of exactly the
        // bound is kept whole.
        if (characters == longestTitleText) {
            const std::size_t whole = characterBoundaryAtOrBefore(text, i);
            return text.substr(0, whole > 0 ? whole : i);
        }
        ++characters;
    }
    return text;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t characters = 0;
    for (const char byte : text)
        if (!continues(byte)) ++characters;
    return characters;
}

std::vector<CutTitle> cutLongTitles(Project& project) {
    std::vector<CutTitle> cut;
    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const std::string& text = project.clips[i].text.string;
        const std::size_t kept = keptTitleText(text).size();
        if (kept == text.size()) continue;
        // text refers into the clip, so the count and the prefix are both taken before the edit.
        cut.push_back({project.clips[i].id, codePointCount(text)});
        std::string shorter = text.substr(0, kept);  // a string of its own: the long one's memory goes
        project.clips.edit(i).text.string = std::move(shorter);
    }
    return cut;
}

std::string cutTitleMessage(const CutTitle& cut) {
    return "The title of clip " + cut.clip.string() + " had " + std::to_string(cut.characters) +
           " characters; it keeps its first " + std::to_string(longestTitleText) + ", more than any frame shows.";
}

}  // namespace lumivane
