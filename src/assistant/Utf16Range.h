#pragma once

#include <QtGlobal>

namespace lumivane {

// A stretch of a text in UTF-16 code units, as QString counts positions: where it begins and how long it is.
struct Utf16Range {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    // A common part of length above 0.
    bool intersects(const Utf16Range& other) const {
        return location < other.end() && other.location < end();
    }

    friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

}  // namespace lumivane
