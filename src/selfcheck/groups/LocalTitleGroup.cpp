/*
 * Checks title requests in two ways: by planning and applying them to a one-clip project and
 * examining the title clip that results, and by reading the title text straight from the request.
 * localTitleClip joins recognising, planning and applying into one optional, so a failure at any
 * of these steps reaches the judges as a missing clip. Four flags come out, and all must be true
 * for the group to pass.
 */
#include "selfcheck/groups/LocalTitleGroup.h"

#include <cmath>

#include "assistant/LocalTitle.h"
#include "assistant/LocalWords.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {

namespace {

// A request without a title and a title without text are different answers: an expected "" matches
// only a present, empty string. The comparison is on UTF-8 bytes, so typographic marks must match
// exactly.
bool readsTitle(const char* request, const char* expected) {
    const std::optional<QString> title = localwords::requestedTitle(QString::fromUtf8(request));
    return title && title->toUtf8() == QByteArray(expected);
}

}  // namespace

Project localTitleProject() {
    Project p;
    // The clip runs from 0 to 10 s, which is where the 10 in isEndTitleOnSecondTrack comes from;
    // the two have to change together.
    p.clips.push_back(selfTestClip(ClipKind::video, p.videoTracks.front().id, std::nullopt, 0, 10));
    return p;
}

std::optional<Clip> localTitleClip(const QString& request, const Project& project) {
    if (!isLocalTitleRequest(request, project)) return std::nullopt;
    const std::optional<Project> titled = appliedPlan(runLocalTitle(request, project, 0).plan);
    if (!titled) return std::nullopt;
    return firstTitleClip(titled->clips);
}

bool isEndTitleOnSecondTrack(const Clip& clip, const Project& project) {
    // The number of tracks is tested before videoTracks[1] is read.
    return std::fabs(clip.start + clip.duration - 10) < 0.05 && clip.text.string == "Title" &&
           project.videoTracks.size() > 1 && clip.trackID == project.videoTracks[1].id;
}

std::optional<bool> isDayOneTitleAtStart(const std::optional<Clip>& clip) {
    if (!clip) return std::nullopt;
    return clip->start == 0 && clip->text.string == "Day one";
}

bool titleQuotesRead() {
    // The straight apostrophe in "doesn't" must not be taken for the closing quote.
    if (!readsTitle("add a title at the end that says \"Mom doesn't know what ai is\"", "Mom doesn't know what ai is"))
        return false;
    // Typographic quotes around a typographic apostrophe, written as UTF-8 bytes so that no editor
    // straightens them: “It’s day one”.
    if (!readsTitle("title \xE2\x80\x9C"
                    "It\xE2\x80\x99"
                    "s day one\xE2\x80\x9D"
                    " at the start",
                    "It\xE2\x80\x99"
                    "s day one"))
        return false;
    // Harder than the double quotes, because the apostrophe is the same character as the quote
    // that ends the title. Stopping at the first one would give "Mom doesn".
    if (!readsTitle("add a title saying 'Mom doesn't know' at the end", "Mom doesn't know")) return false;
    return readsTitle("add a title at the end", "");
}

LocalTitleMeasurements measureLocalTitle(const Project& p) {
    LocalTitleMeasurements m;
    const std::optional<Clip> end = localTitleClip("add vlog title screen at the end", p);
    m.end = end && isEndTitleOnSecondTrack(*end, p);
    // A missing clip gives no answer, which is counted as a failure here.
    m.start = isDayOneTitleAtStart(localTitleClip("put a title saying \"Day one\" at the start", p)).value_or(false);
    m.newCut = !isLocalTitleRequest("make a new montage with a title", p);
    m.quotes = titleQuotesRead();
    return m;
}

bool localTitlePasses(const LocalTitleMeasurements& m) { return m.end && m.start && m.newCut && m.quotes; }

std::string localTitleLine(const LocalTitleMeasurements& m) {
    return std::string("LOCAL TITLE ") + (localTitlePasses(m) ? "OK " : "FAIL ") +
           ReportText::checks({{"end", m.end}, {"start", m.start}, {"newCut", m.newCut}, {"quotes", m.quotes}});
}

void runLocalTitleGroup(SelfTestRun& run) {
    const LocalTitleMeasurements measured = measureLocalTitle(localTitleProject());
    run.log(localTitleLine(measured));
    run.record(localTitlePasses(measured));
}

}  // namespace lumivane
