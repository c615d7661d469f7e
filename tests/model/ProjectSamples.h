/*
 * Supplies sample projects for tests that compare or copy whole project values. One function makes
 * a bare clip on a given track; the other fills a project almost to the last field and uses the
 * bare clip as the base for its picture and sound clips. Ids are random, so two calls give
 * projects that differ: copy one result to get an equal project.
 */
#pragma once

#include <cmath>

#include "model/Project.h"

namespace lumivane::testing {

// A clip with every field at a plain value; no optional field set.
inline Clip plainClip(const Uuid& track, double start, double duration) {
    Clip c;
    c.id = Uuid::random();
    c.trackID = track;
    c.kind = ClipKind::video;
    c.assetID = Uuid::random();
    c.start = start;
    c.duration = duration;
    // Not 0, so a source start that gets lost on the way shows up.
    c.sourceStart = 2;
    return c;
}

// A project in which every optional field of every type is set, with values that would show a
// key mixed up with another (no two numbers alike where it matters).
inline Project fullProject() {
    Project p;
    p.width = 3840;
    p.height = 2160;
    p.fps = 29.97;
    p.settingsLocked = true;
    p.videoTracks.edit(0).hidden = true;
    p.videoTracks.edit(1).locked = true;
    p.audioTracks.edit(0).muted = true;
    p.audioTracks.edit(0).solo = true;
    p.audioTracks.edit(0).gainDB = -3.5;
    // Refers to the first audio track by id, so the two must be kept or replaced together.
    p.audioTracks.edit(1).duckUnder = p.audioTracks[0].id;
    p.audioTracks.edit(1).duckDB = -18.25;

    MediaAsset asset;
    asset.id = Uuid::random();
    // Quotes, a space and a non-ASCII letter, to try out escaping and encoding wherever paths and
    // names are written as text.
    asset.path = "/home/ana/Movies/beach \"day\" é.mov";
    asset.relativePath = "Movies/beach \"day\" é.mov";
    asset.playablePath = "/home/ana/.local/share/Lumivane/Converted/beach-1x.mov";
    asset.name = "beach \"day\" é";
    asset.kind = MediaKind::video;
    asset.endSecond = 12.5;
    asset.width = 1920;
    asset.height = 1080;
    asset.fps = 25;
    asset.hasAudio = true;
    // Includes 0 and values above 127, which treatment as a C string or as signed text would
    // spoil.
    asset.bookmark = Bytes{0, 1, 2, 250, 255, 7};
    p.assets.push_back(asset);

    Clip c = plainClip(p.videoTracks[0].id, 1.25, 5);
    // Replaces the random asset id from the plain clip, so this clip points at an asset that is in
    // the project. The sound clip below keeps its random id and therefore has no asset here.
    c.assetID = asset.id;
    c.speed = 1.5;
    c.fadeIn = 0.5;
    c.fadeOut = 0.75;
    c.fadeInCurve = FadeCurve::easeIn;
    c.fadeOutCurve = FadeCurve::smooth;
    c.gainDB = -6;
    c.linkID = Uuid::random();
    c.color = RGBA{0.1, 0.2, 0.3, 0.4};
    c.text = TextStyle{"Line one\nLine two", "DejaVu Sans", false, 72, RGBA{1, 0.5, 0.25, 1}, 0.3, 0.7};
    c.grade = ColorGrade{"/looks/warm.cube", 0.8, 0.5, 10, -20, 15, -5, {0.1, 0.2}, {-0.3, 0.4}, {0.5, -0.6}};
    c.transform = ClipTransform{1.8, 0.1, -0.2, ZoomMove{ZoomMove::Mode::inOut, 0.5, 1.5, 3, 4.5, false}};
    c.transitionIn = Transition{TransitionKind::dipToBlack, 0.8};
    // Set to false rather than left unset: the two read alike but are different stored values.
    c.freeze = false;
    c.reversedFrom = ReverseSource{asset.id, 3.5};
    c.reversed = true;
    c.ramp = SpeedRamp{2, 3, 5, 6, 0.5, 2.5};
    c.captioned = true;
    p.clips.push_back(c);

    Clip sound = plainClip(p.audioTracks[0].id, 1.25, 5);
    sound.kind = ClipKind::audio;
    // The shared link id is what ties the sound to its picture; both also start at 1.25 and last 5
    // s.
    sound.linkID = c.linkID;
    p.clips.push_back(sound);

    p.exportName = "Beach cut";
    p.exportDir = "/home/ana/Exports";
    p.markers = SharedList<Marker>{Marker{Uuid::random(), 3, "Drop", Marker::Tint::yellow}};
    p.inPoint = 1;
    p.outPoint = 4.5;
    p.magicHistory = SharedList<MagicHistory::Entry>{
        MagicHistory::Entry{"tighten the cut", "claude", Date{786000000.25}}};
    CaptionTrack captions;
    captions.hidden = true;
    captions.style.size = 48;
    captions.style.highlight = false;
    captions.style.textColor = RGBA{0.9, 0.9, 0.8, 1};
    p.captions = captions;
    std::map<Uuid, SharedList<CaptionFix>> fixes;
    // One fix has its last field set and the other has it empty, so both states of that optional
    // occur.
    fixes[asset.id] = SharedList<CaptionFix>{CaptionFix{1.5, "hello", true}, CaptionFix{2.5, "world", std::nullopt}};
    p.captionFixes = CaptionFixMap(std::move(fixes));
    p.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), "/home/ana/Footage", "../Footage", Bytes{9, 8}}};
    p.hiddenMedia = SharedList<std::string>{"/home/ana/Footage/outtake.mov"};
    return p;
}

}  // namespace lumivane::testing
