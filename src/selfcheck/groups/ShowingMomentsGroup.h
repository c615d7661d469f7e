#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/ClipAnalysis.h"
#include "assistant/EditDecision.h"
#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The SHOWING and MOMENTS checks of the on-device assistant's reading of what a request wants to see.
// Everything is made up in memory: the media at "/tmp/dog.mov", "/tmp/party.mov" and "/tmp/beach.mov" are
// names only, never opened.
//
// MOMENTS: the first-cut planner, given one 12 s dog clip whose sharpest footage is at the start, must keep
// away from source seconds 8 to 10 when nothing is wanted there, and cover them when the recipe names 9 s
// as a wanted moment.
// SHOWING: the scene-tag search finds the dog (tagged "child", "eating", "food") for "show little girl
// eating" and for "add the little girl", even once a beach clip carries a weak "child" tag (0.41), and
// reads "little girl eating" as the phrase that names what to show.

// The 12 s silent dog video and its analysis: 24 samples every 0.5 s, sharpness falling from 80 to 34.
MediaAsset momentsDogAsset();
ClipAnalysis momentsDogAnalysis();

struct MomentsMeasurements {
    std::optional<EditDecision> plain;   // a 2 s cut of the dog, nothing wanted
    std::optional<EditDecision> wanted;  // the same with 9 s of the dog wanted
};

struct ShowingMeasurements {
    std::vector<std::string> found;  // media names for "show little girl eating", party and dog tagged
    std::vector<std::string> girl;   // for "add the little girl", once beach is tagged too
    std::string phrase;              // the subject phrase of "show little girl eating"
};

MomentsMeasurements measureMoments(const MediaAsset& dog);
ShowingMeasurements measureShowing(const MediaAsset& dog);

// Both decisions made; no plain shot over source 8–10 s, some wanted shot over it.
bool momentsPass(const MomentsMeasurements& measured);
// Both searches find the dog alone and the phrase keeps its adjective.
bool showingPass(const ShowingMeasurements& measured);

// "SHOWING OK|FAIL [names] girl=[names]"
std::string showingLine(const ShowingMeasurements& measured);
// "MOMENTS OK|FAIL plain=<shots> wanted=<shots>", shots as "%.2f+%.2f" joined by ","; nothing for no plan.
std::string momentsLine(const MomentsMeasurements& measured);

// Runs both checks, writes the SHOWING line and then the MOMENTS line, and gives whether both passed. It
// records nothing: the two results count through the MENTIONS line. Main thread, no waits.
bool runShowingMomentsGroup(SelfTestRun& run);

}  // namespace lumivane
