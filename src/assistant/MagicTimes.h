#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "assistant/Utf16Range.h"

namespace lumivane {

// Times typed in a request: clock times ("1:02:30", "0:01.5"), timecodes ("00:00:05:15", frames after
// ":" or ";") and numbers of seconds ("5s", "2.5 sec", "10 seconds"); and a range written as two such
// times joined by a connector word ("0:05 to 0:06", "from 5s to 6s"). Digits are ASCII; numbers are read
// with a full stop whatever the locale. Pure; any thread (the patterns are compiled once).
struct MagicTimes {
    // One written time: where it stands, its text, its value and whether it was a number with a
    // seconds unit rather than a clock time or timecode.
    struct Typed {
        Utf16Range range;
        QString text;
        double seconds = 0;
        bool unitOnly = false;
    };
    // A typed range: its two times and the text written for it.
    struct Range {
        double start = 0;
        double end = 0;
        QString text;
    };

    // The times in the text, in text order; a later pattern never reads text an earlier one took. The
    // frame rate divides timecode frames (a rate not above 1 counts as 1).
    static std::vector<Typed> find(const QString& text, double frameRate);
    // The first pair of neighbouring times joined by "and", "to", "-", "–", "—", "through", "until" or
    // "till" whose end is later than its start; after "from " or "between " the range starts at that
    // word and may use seconds units, otherwise both must be clock times or timecodes. None without.
    static std::optional<Range> typedRange(const QString& text, double frameRate);
    // The stretches the prompt field shows bold: every clock time and timecode in text order, then both
    // times of each neighbouring pair with a seconds unit that "from " or "between " and a connector make
    // a range (whatever their values; a stretch may come twice).
    static std::vector<Utf16Range> highlightRanges(const QString& text);
};

}  // namespace lumivane
