/*
 * Feeds fixed drags to a grip function and gathers a line of text for each result that is off. A
 * table covers the drags where both edges move by equal and opposite amounts, and two separate
 * drags cover a held far edge and a partly mirrored one. A failure does not stop the run, so one
 * call reports every broken case.
 */
#include "timeline/GripCheck.h"

#include <cmath>
#include <cstdio>

#include "timeline/BarDrag.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

// One drag and the start and end it must give. Part 0 takes hold of the start edge and part 2 of
// the end edge; a positive translation moves right.
struct GripCase {
    const char* name;
    int part;
    double start, end, translation;
    double wantStart, wantEnd;
};

// False when either value is NaN, so callers that test for !near report such a result as a
// failure.
bool near(double a, double b) { return std::abs(a - b) <= 0.01; }

std::string failure(const char* name, std::pair<double, double> got) {
    return std::string("GRIP FAIL ") + name + ": " + shortestText(got.first) + " " + shortestText(got.second);
}

}  // namespace

std::vector<std::string> gripCheckFailures(const GripFunction& given) {
    const GripFunction drag = given ? given : GripFunction(gripDrag);
    constexpr double bar = 400, shortest = 20, longest = 400;
    // In the first case the end goes from 200 to 230 and the start mirrors it from 100 to 70. The
    // squeezed case would cross over, so it stops at the shortest length, 20, around the old
    // centre of 150: 140…160.
    static const GripCase cases[] = {
        {"end grip, both free", 2, 100, 200, 30, 70, 230},
        {"start grip, both free", 0, 100, 200, -30, 70, 230},
        {"end grip, start at end of bar", 2, 0, 200, 30, 0, 230},
        {"start grip, end at end of bar", 0, 150, 400, -30, 120, 400},
        {"start grip already at end, pulled out", 0, 0, 200, -30, 0, 200},
        {"end grip already at end, pulled out", 2, 150, 400, 30, 150, 400},
        {"start grip at end, pushed in", 0, 0, 200, 30, 30, 170},
        {"end grip past the bar", 2, 100, 200, 500, 0, 400},
        {"end grip squeezed to minimum", 2, 100, 200, -500, 140, 160},
    };
    std::vector<std::string> failures;
    for (const GripCase& c : cases) {
        const auto got = drag(c.part, c.start, c.end, c.translation, bar, shortest, longest, 1);
        if (!near(got.first, c.wantStart) || !near(got.second, c.wantEnd)) failures.push_back(failure(c.name, got));
    }

    // With a mirror factor of 0 the far edge must not move: the end goes from 200 to 140 and the
    // start stays at 0.
    const auto still = drag(2, 0, 200, -60, bar, shortest, longest, 0);
    if (!near(still.first, 0) || !near(still.second, 140)) failures.push_back(failure("end grip, start held", still));

    // The playhead at 125, a quarter into the thumb 100…200, stays a quarter in.
    const auto anchored = drag(2, 100, 200, -30, bar, shortest, longest, 1.0 / 3);
    // The factor 1/3 is the playhead's distance to the start over its distance to the end, 25 ÷
    // 75. The end moves by −30 and the start by +10, giving 110…170, and (125 − 110) ÷ 60 is again
    // 0.25.
    const double fraction = (125 - anchored.first) / (anchored.second - anchored.first);
    if (!near(anchored.first, 110) || !near(anchored.second, 170) || !(std::abs(fraction - 0.25) <= 0.001))
        failures.push_back("GRIP FAIL playhead anchor");
    return failures;
}

}  // namespace lumivane
