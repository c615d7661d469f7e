/*
 * Turns a typed zoom request into a plan of edits and a reply sentence. runLocalZoom picks the
 * target clips, reads one ZoomSetting from the request's words and wraps a copy per clip in a
 * MagicEdit. The project is only read until such an edit runs and calls applyLocalZoom on the
 * project it is given. Clips therefore travel by id and are looked up again at that moment.
 */
#include "assistant/LocalZoom.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QRegularExpression>

#include "assistant/LocalWords.h"
#include "assistant/LocalPointedClips.h"
#include "model/NumberText.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

using namespace Qt::Literals::StringLiterals;
using localwords::anyContained;

bool isZoomable(ClipKind kind) { return kind == ClipKind::video || kind == ClipKind::image || kind == ClipKind::solid; }

// The digits (any script's decimal digits, written as ASCII) and points of a match, read as a number.
std::optional<double> numberIn(QStringView match) {
    // The caller hands over the whole match, so spaces and the "x" or "%" are dropped here: "1.5
    // x" becomes "1.5".
    std::string kept;
    for (const QChar ch : match) {
        if (ch.isDigit() && ch.digitValue() >= 0) kept += static_cast<char>('0' + ch.digitValue());
        else if (ch == u'.') kept += '.';
    }
    return numberFromText(kept);
}

// The topmost unlocked picture under the playhead: video tracks from the top down, on one track the first
// such clip in stored order.
const Clip* clipUnderPlayhead(const Project& project, double playhead) {
    // The test comes before the decrement, so the unsigned index starts at the last track, stops
    // after 0 and makes no pass over an empty list.
    for (std::size_t i = project.videoTracks.size(); i-- > 0;) {
        const Track& track = project.videoTracks[i];
        if (track.locked) continue;
        // The end is exclusive: with one clip ending at 5 and the next starting at 5, a playhead
        // at 5 finds the later one.
        const Clip* found = project.clips.find([&](const Clip& c) {
            return c.trackID == track.id && isZoomable(c.kind) && c.start <= playhead && playhead < c.end();
        });
        if (found) return found;
    }
    return nullptr;
}

}  // namespace

bool isLocalZoomRequest(const QString& request) {
    return anyContained({"zoom"_L1, "push in"_L1, "punch in"_L1, "push-in"_L1, "punch-in"_L1, "ken burns"_L1},
                        request.toLower());
}

std::optional<double> zoomFactorInRequest(const QString& text) {
    // Only a small "x" is matched, so the text has to come lower-cased, as runLocalZoom passes it.
    static const QRegularExpression times(u"(\\d+(\\.\\d+)?)\\s*[x\u00D7]"_s);
    static const QRegularExpression percent(u"(\\d+)\\s*%"_s);
    if (const QRegularExpressionMatch m = times.match(text); m.hasMatch()) {
        // The range test also drops sizes: "1920x1080" reads as 1920, is over 10 and falls through
        // to the percent pattern.
        if (const std::optional<double> f = numberIn(m.capturedView(0)); f && *f > 1 && *f <= 10) return f;
    }
    if (const QRegularExpressionMatch m = percent.match(text); m.hasMatch()) {
        if (const std::optional<double> p = numberIn(m.capturedView(0)); p && *p > 100 && *p <= 1000) return *p / 100;
    }
    return std::nullopt;
}

LocalPointed::Outcome runLocalZoom(const QString& request, const MagicPointers& pointers, const Project& project) {
    // Many phrases below begin with a space so that they match at a word's start; the padding lets
    // the request's first word match them too.
    const QString t = u' ' + request.toLower() + u' ';

    const UuidSet mentioned = LocalPointed::pointedClips(request, pointers, project);

    std::vector<Uuid> targets;
    for (const Clip& c : project.clips)
        if (mentioned.contains(c.id) && isZoomable(c.kind) && !isTrackLocked(project, c.trackID))
            targets.push_back(c.id);
    // Also reached when clips were mentioned but all of them are sound or on locked tracks.
    if (targets.empty()) {
        if (const Clip* under = clipUnderPlayhead(project, pointers.playhead)) targets.push_back(under->id);
    }
    if (targets.empty()) return {std::nullopt, "Select a clip, or put the playhead on one, to zoom."};

    ZoomSetting setting;
    setting.remove = anyContained({" remove"_L1, " take off"_L1, " turn off"_L1, " no zoom"_L1, " without zoom"_L1,
                                   " stop zoom"_L1, " get rid of"_L1, " undo the zoom"_L1},
                                  t);
    // Tested before the zoom-out phrases because a request can hold both: "pull back out" contains
    // " back out" and "pull back", and reads as inOut.
    if (anyContained({" in and out"_L1, " in & out"_L1, " in/out"_L1, " in then out"_L1, " in, then out"_L1,
                      " back out"_L1},
                     t))
        setting.mode = ZoomMove::Mode::inOut;
    else if (anyContained({"zoom out"_L1, "zoom-out"_L1, "pull out"_L1, "pull back"_L1}, t))
        setting.mode = ZoomMove::Mode::zoomOut;
    else
        setting.mode = ZoomMove::Mode::zoomIn;
    setting.steady = anyContained({" linear"_L1, " steady"_L1, " even pace"_L1, " constant"_L1}, t);
    setting.factor = zoomFactorInRequest(t);

    std::vector<MagicEdit> edits;
    for (const Uuid& id : targets) {
        ZoomSetting one = setting;
        one.clipID = id;
        // The setting is captured by value, since the edit can run after this function's locals
        // are gone.
        edits.push_back(MagicEdit::change(id, setting.remove ? "Zoom off" : "Zoom",
                                          [one](Project& p) { applyLocalZoom(p, one); }));
    }

    const std::string what = targets.size() == 1 ? "the shot" : std::to_string(targets.size()) + " shots";
    std::string said;
    if (setting.remove) {
        said = "Took the zoom off " + what + ".";
    } else {
        switch (setting.mode) {
            case ZoomMove::Mode::zoomIn: said = "Zooms in on"; break;
            case ZoomMove::Mode::zoomOut: said = "Zooms out of"; break;
            case ZoomMove::Mode::inOut: said = "Zooms in and back out on"; break;
        }
        said += " " + what;
        if (setting.steady) said += " at a steady pace";
        said += ". Change it with the zoom button on Scale.";
    }
    return {MagicPlan::schedule(project, edits), said};
}

void applyLocalZoom(Project& project, const ZoomSetting& setting) {
    const std::ptrdiff_t i = project.clips.indexWhere([&](const Clip& c) { return c.id == setting.clipID; });
    if (i < 0) return;
    Clip& clip = project.clips.edit(static_cast<std::size_t>(i));
    ClipTransform transform = clip.transform.value_or(ClipTransform{});
    // Removal ignores mode, pace and factor and takes off only the move. A clip at scale 2 stays
    // at 2; a transform left at scale 1 with no offset is dropped whole.
    if (setting.remove) {
        transform.zoom.reset();
        if (transform.scale == 1 && transform.x == 0 && transform.y == 0) clip.transform.reset();
        else clip.transform = transform;
        return;
    }
    // A named factor wins. Otherwise a scale up to 1.01, shrunken clips included, becomes 2, while
    // 1.3 stays 1.3.
    const double scale = setting.factor ? *setting.factor : transform.scale <= 1.01 ? 2.0 : transform.scale;
    ZoomMove move = ZoomMove::make(setting.mode, clip.duration);
    move.smooth = !setting.steady;
    transform.scale = scale;
    // An enlarged picture overhangs the frame by (scale - 1) / 2 on each side: at scale 1.5 the
    // limit is 0.25, so an x of 0.4 becomes 0.25. The guard matters because a scale below 1 would
    // give a negative limit, and std::clamp is undefined when its low bound exceeds its high one.
    if (scale > 1.001) {
        const double limit = (scale - 1) / 2;
        transform.x = std::clamp(transform.x, -limit, limit);
        transform.y = std::clamp(transform.y, -limit, limit);
    }
    transform.zoom = move;
    clip.transform = transform;
}

}  // namespace lumivane
