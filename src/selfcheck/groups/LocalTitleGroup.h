#pragma once

#include <QString>

#include <optional>
#include <string>

#include "model/Clip.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The LOCAL TITLE group: the on-device assistant's typed title requests on a project of its own, P (one
// 10 s video clip without media on the first of the default two video tracks):
// - end: "add vlog title screen at the end" gives a "Title" ending at 10 s on the second video track;
// - start: a request quoting "Day one" "at the start" gives that title at exactly 0 s;
// - newCut: "make a new montage with a title" is no title request for the edit on the timeline;
// - quotes: the title text read between straight and typographic double quotes, between single quotes
//   around an apostrophe, and "" when a title is asked for without a text.
// The planner works on copies of P; nothing touches the run's state, writes a file or waits.

Project localTitleProject();

// The first text clip of the Local title plan for the request applied to a copy of its base; none when
// the request is no title request for the project, the planner refuses it, or no text clip results.
std::optional<Clip> localTitleClip(const QString& request, const Project& project);
// Ends within 0.05 s of 10 s, reads exactly "Title", and lies on the project's second video track.
bool isEndTitleOnSecondTrack(const Clip& clip, const Project& project);
// Starts at exactly 0 and reads exactly "Day one"; none without a clip.
std::optional<bool> isDayOneTitleAtStart(const std::optional<Clip>& clip);
// The four title texts read from requests, in order; the first wrong one ends the check.
bool titleQuotesRead();

struct LocalTitleMeasurements {
    bool end = false;
    bool start = false;
    bool newCut = false;
    bool quotes = false;
};

LocalTitleMeasurements measureLocalTitle(const Project& p);

bool localTitlePasses(const LocalTitleMeasurements& measured);
// "LOCAL TITLE OK end=true start=true newCut=true quotes=true".
std::string localTitleLine(const LocalTitleMeasurements& measured);

// Writes the line and records the result.
void runLocalTitleGroup(SelfTestRun& run);

}  // namespace lumivane
