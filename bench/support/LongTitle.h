#pragma once

#include <string>

#include "model/Clip.h"

namespace lumivane::benchsupport {

// Title clip number n of a run of long titles: a second long from n seconds on the track, 110 characters
// at size 110 (several lines on any canvas), each text its own.
inline Clip longTitleClip(const Uuid& track, int n) {
    Clip title;
    title.id = Uuid::random();
    title.trackID = track;
    title.kind = ClipKind::text;
    title.start = n;
    title.duration = 1;
    std::string text = "Title " + std::to_string(n) + ":";
    while (text.size() < 110) text += " the words of a long title";
    text.resize(110);
    title.text.string = text;
    title.text.size = 110;
    return title;
}

}  // namespace lumivane::benchsupport
