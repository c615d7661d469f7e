#pragma once

#include <QString>

#include <string>
#include <vector>

#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The LOCAL ADD group: the on-device assistant's requests that add library clips to the edit, on a
// project value F: the made-up 8 s videos A, B, C, D with sound in the library; A (0–3 s) and then D
// (3–6 s) on the first video track, each with its linked sound on the first audio track.
// - reads: which typed requests are add requests (not a title, captions or a new video);
// - counts: how many clips a request asks for;
// - placed: where the added clip lands, as five layout texts ("A0 D3 B6": first letter of each video
//   clip's media and its start), all of them printed.
// Every request starts from the same F; the planner works on copies. Nothing touches the run's state,
// writes a file or waits.

struct AddFixture {
    Project project;
    Uuid videoOfA;
    Uuid soundOfA;
};
AddFixture addFixture();

// The project's video clips by start (equal starts in list order), each as the first character of its
// media's name ("?" without media in the project) followed by its start as "%g", joined by one blank;
// " unsynced" follows when some video clip has no audio clip of the same link (two absent links are the
// same) that starts and ends within 1e-6 s of it.
std::string localAddLayout(const Project& project);
// The layout of the Local add plan for the request (playhead 0, those clips selected, no range) applied
// to a copy of its base; "-" when the planner refuses.
std::string describeLocalAddResult(const QString& request, const std::vector<Uuid>& selected, const Project& project);

struct LocalAddMeasurements {
    bool reads = false;
    bool counts = false;
    bool placed = false;
    std::vector<std::string> layouts;  // of the five placements, in order
};

LocalAddMeasurements measureLocalAdd(const AddFixture& fixture);

bool localAddPasses(const LocalAddMeasurements& measured);
// "LOCAL ADD OK reads=true counts=true placed=true ["A0 D3 B6", "B0 A3 D6", "A0 B3 D6", "A0 B3 D6",
// "A0 B1.5 A4.5 D6"]".
std::string localAddLine(const LocalAddMeasurements& measured);

// Writes the line and records the result.
void runLocalAddGroup(SelfTestRun& run);

}  // namespace lumivane
