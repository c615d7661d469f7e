/*
 * Builds one path component for a dropped picture, preferring the URL's name and falling back to a
 * fixed name when filtering leaves nothing of it.
 */
#include "platform/files/DroppedImageName.h"

#include <algorithm>

namespace lumivane {

namespace {

constexpr std::size_t longestName = 255;

std::string extensionFor(std::string subtype) {
    // Cut before filtering, or "svg+xml" would become "svgxml".
    if (const auto plus = subtype.find('+'); plus != std::string::npos) subtype.resize(plus);
    std::string clean;
    for (char c : subtype)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) clean += c;
    if (clean == "jpeg" || clean == "pjpeg") return "jpg";
    if (clean == "tiff") return "tif";
    return clean.empty() ? "png" : clean;
}

}  // namespace

std::string droppedImageName(const std::string& urlName, const std::string& formatSubtype) {
    std::string name;
    for (char c : urlName)
        if (c != '/' && c != '\0' && c != '\n' && c != '\r') name += c;
    // A name of dots and spaces alone, such as "..", is erased whole and so takes the fallback.
    name.erase(0, name.find_first_not_of(". "));
    if (name.size() > longestName) {
        // With 254 ASCII bytes and then a two-byte character, byte 255 is a continuation byte, so
        // end steps back to 254 and the whole character goes.
        std::size_t end = longestName;
        // Back to the start of a UTF-8 character.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
        name.resize(end);
    }
    if (name.empty()) return "Dropped Image." + extensionFor(formatSubtype);
    return name;
}

}  // namespace lumivane
