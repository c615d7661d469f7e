#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/ClipDefaults.h"
#include "model/MagicPlan.h"
#include "model/NumberText.h"
#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane::testsupport {

// A small project drawn in a few lines: media by name, clips on V1, V2 … and A1, A2 … (tracks are added
// as needed), linked picture and sound pairs, titles, markers and locks.
//
//     TimelineSketch s;
//     const Uuid a = s.video("A", 10);
//     s.clip(a, s.v(1), 0, 3);
//     s.lock(s.a(1));
//     use(s.project);
class TimelineSketch {
public:
    Project project;

    // Starts from a project with one video and one audio track.
    TimelineSketch() {
        project.videoTracks.assign({});
        project.audioTracks.assign({});
        v(1);
        a(1);
    }

    // Media of the library; the id.
    Uuid video(const std::string& name, double duration, bool hasAudio = false) {
        return medium(name, MediaKind::video, duration, hasAudio);
    }
    Uuid image(const std::string& name) { return medium(name, MediaKind::image, 0, false); }
    Uuid sound(const std::string& name, double duration) { return medium(name, MediaKind::audio, duration, true); }

    // The n-th video or audio track from the bottom, 1 first; made (with those below) when missing.
    Uuid v(std::size_t n) { return trackAt(project.videoTracks, TrackKind::video, n); }
    Uuid a(std::size_t n) { return trackAt(project.audioTracks, TrackKind::audio, n); }

    // A clip of the medium (its kind follows the medium's) on the track; the project's own copy.
    Clip& clip(const Uuid& media, const Uuid& trackID, double start, double duration) {
        const MediaAsset* m = asset(project, media);
        const ClipKind kind = !m                               ? ClipKind::video
                              : m->kind == MediaKind::image    ? ClipKind::image
                              : m->kind == MediaKind::audio    ? ClipKind::audio
                                                               : ClipKind::video;
        Clip c = makeClip(kind, trackID, start, duration);
        c.assetID = media;
        return add(std::move(c));
    }
    // A video clip on V1 and its sound on A1, linked; the picture clip's id.
    Uuid linked(const Uuid& media, double start, double duration) {
        const Uuid link = Uuid::random();
        Clip& sound = clip(media, a(1), start, duration);
        sound.kind = ClipKind::audio;
        sound.linkID = link;
        Clip& picture = clip(media, v(1), start, duration);
        picture.linkID = link;
        return picture.id;
    }
    Clip& title(const Uuid& trackID, double start, double duration, const std::string& text) {
        Clip c = makeClip(ClipKind::text, trackID, start, duration);
        c.text.string = text;
        return add(std::move(c));
    }
    Clip& solid(const Uuid& trackID, double start, double duration) {
        return add(makeClip(ClipKind::solid, trackID, start, duration));
    }
    Uuid marker(double time, const std::string& name = {}, MarkerTint tint = MarkerTint::white) {
        if (!project.markers) project.markers.emplace();
        Marker m{Uuid::random(), time, name, tint};
        project.markers->push_back(m);
        return m.id;
    }
    void lock(const Uuid& trackID) { updateTrack(project, trackID, [](Track& t) { t.locked = true; }); }

    // Where a clip is: (start, duration), or (-1, -1) when the project has none with that id.
    static std::pair<double, double> span(const Project& p, const Uuid& id) {
        const Clip* c = lumivane::clip(p, id);
        return c ? std::pair{c->start, c->duration} : std::pair{-1.0, -1.0};
    }

private:
    Uuid medium(const std::string& name, MediaKind kind, double duration, bool hasAudio) {
        MediaAsset m;
        m.id = Uuid::random();
        m.name = name;
        m.path = "/footage/" + name;
        m.kind = kind;
        m.endSecond = duration;
        m.hasAudio = hasAudio;
        project.assets.push_back(m);
        return m.id;
    }
    Uuid trackAt(SharedList<Track>& list, TrackKind kind, std::size_t n) {
        while (list.size() < n) list.push_back(Track::make(kind));
        return list[n - 1].id;
    }
    Clip& add(Clip c) {
        project.clips.push_back(std::move(c));
        return project.clips.edit(project.clips.size() - 1);
    }
};

// The clips of a track by start, as "name start+length" (sources as "name start+length@source" when asked).
inline std::string trackRow(const Project& p, const Uuid& trackID, bool sources = false) {
    std::vector<const Clip*> clips;
    for (const Clip& c : p.clips)
        if (c.trackID == trackID) clips.push_back(&c);
    std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    std::string text;
    for (const Clip* c : clips) {
        if (!text.empty()) text += ' ';
        text += clipName(p, *c) + ' ' + shortestText(c->start) + '+' + shortestText(c->duration);
        if (sources) text += '@' + shortestText(c->sourceStart);
    }
    return text;
}

// The plan's project once every task is applied at full progress, in task order.
inline Project applied(const MagicPlan& plan) {
    Project p = plan.base;
    for (const MagicTask& task : plan.tasks) task.edit.apply(p, 1);
    return p;
}

// A planner's outcome, having checked that the planner left its project alone and based its plan on it.
template <class Planner>
auto plannedFrom(const Project& project, const std::string& request, Planner&& planner) {
    const Project before = project;
    auto outcome = planner();
    EXPECT_EQ(project, before) << request;
    if (outcome.plan) {
        EXPECT_EQ(outcome.plan->base, project) << request;
    }
    return outcome;
}

}  // namespace lumivane::testsupport
