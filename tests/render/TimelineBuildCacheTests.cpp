/*
 * Checks that a timeline built through a TimelineBuildCache equals one built from scratch from the
 * same project and media, and that the cache redid no more work than expected. Each table-driven
 * test fills the cache with a first build, then applies its edits one after another to the same
 * project, building both ways after each. Comparison helpers walk the two results down to
 * segments, layers and mix parameters, while the cache's counters tell how many tracks or clips
 * were placed again or taken over. The edits add up, so the order of the table rows matters: a row
 * finds its clips where earlier rows left them. A last test covers changed settings and a cleared
 * cache.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QImage>

#include "TimelineTestSupport.h"
#include "render/TimelineBuildCache.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Field by field: what a build made, down to every segment, layer and mix ramp.
void expectSameLayer(const RenderLayer& a, const RenderLayer& b, const std::string& where) {
    // The trace puts the layer's name into the failures reported below, which would otherwise only
    // show two values from a line shared by all layers.
    SCOPED_TRACE(where);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.fadeStart, b.fadeStart);
    EXPECT_EQ(a.fadeEnd, b.fadeEnd);
    EXPECT_EQ(a.reveal, b.reveal);
    EXPECT_EQ(a.conceal, b.conceal);
    EXPECT_EQ(a.fadeIn, b.fadeIn);
    EXPECT_EQ(a.fadeOut, b.fadeOut);
    EXPECT_EQ(a.inCurve, b.inCurve);
    EXPECT_EQ(a.outCurve, b.outCurve);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.transform, b.transform);
    EXPECT_EQ(a.scrub, b.scrub);
    // Both must have a cube or neither, because the block below dereferences both after testing
    // only a. The cubes are compared by content, so two separately loaded copies of the same table
    // count as equal.
    ASSERT_EQ(a.cube == nullptr, b.cube == nullptr);
    if (a.cube) {
        EXPECT_EQ(a.cube->rgba, b.cube->rgba);
    }
    // The variants must hold the same alternative before going on: the branches test only a's and
    // then call std::get on b, which throws on a mismatch.
    ASSERT_EQ(a.source.index(), b.source.index());
    if (auto* t = std::get_if<RenderLayer::Track>(&a.source)) {
        const auto& u = std::get<RenderLayer::Track>(b.source);
        EXPECT_EQ(t->trackID, u.trackID);
        EXPECT_EQ(t->orientation, u.orientation);
    } else if (auto* i = std::get_if<RenderLayer::Image>(&a.source)) {
        const auto& j = std::get<RenderLayer::Image>(b.source);
        EXPECT_TRUE(i->image == j.image);
        EXPECT_EQ(i->x, j.x);
        EXPECT_EQ(i->y, j.y);
        EXPECT_EQ(i->scale, j.scale);
    } else if (auto* c = std::get_if<RenderLayer::Color>(&a.source)) {
        EXPECT_EQ(c->color, std::get<RenderLayer::Color>(b.source).color);
    } else if (auto* title = std::get_if<RenderLayer::Title>(&a.source)) {
        const auto& other = std::get<RenderLayer::Title>(b.source);
        EXPECT_EQ(title->style, other.style);
        EXPECT_EQ(title->canvasWidth, other.canvasWidth);
        EXPECT_EQ(title->canvasHeight, other.canvasHeight);
        EXPECT_EQ(title->font, other.font);
    } else {
        // Whatever the branches above did not match is taken to be Reversed. A new kind of source
        // needs its own branch, or std::get throws here.
        const auto& r = std::get<RenderLayer::Reversed>(a.source);
        const auto& s = std::get<RenderLayer::Reversed>(b.source);
        EXPECT_EQ(r.frames, s.frames);
        EXPECT_EQ(r.orientation, s.orientation);
        EXPECT_EQ(r.limit, s.limit);
        EXPECT_EQ(r.clock, s.clock);
        EXPECT_EQ(r.length, s.length);
    }
}

// An ASSERT in here leaves only this helper, not the test that called it, so after a mismatch the
// caller still checks its counters and goes on to the next edit.
void expectSameTimeline(const std::optional<BuiltTimeline>& a, const std::optional<BuiltTimeline>& b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    // Both are empty at this point, and two builds that gave nothing count as the same. A test
    // that needs a real timeline has to assert that itself, as the first builds do.
    if (!a) return;
    EXPECT_EQ(a->duration, b->duration);
    EXPECT_EQ(a->signature, b->signature);
    EXPECT_EQ(a->hasAudio, b->hasAudio);
    EXPECT_EQ(a->audioTracks, b->audioTracks);

    const auto& tracks = a->composition->tracks();
    const auto& others = b->composition->tracks();
    // The counts are checked first, here and for segments and layers below, because the loops run
    // to a's size and index b with the same number.
    ASSERT_EQ(tracks.size(), others.size());
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("composition track " + std::to_string(t));
        EXPECT_EQ(tracks[t].trackID(), others[t].trackID());
        EXPECT_EQ(tracks[t].mediaType(), others[t].mediaType());
        ASSERT_EQ(tracks[t].segments().size(), others[t].segments().size());
        for (std::size_t s = 0; s < tracks[t].segments().size(); ++s) {
            const av::CompositionSegment& x = tracks[t].segments()[s];
            const av::CompositionSegment& y = others[t].segments()[s];
            // Segments are compared in order and without tolerance: a reused track whose times
            // drifted by the smallest step counts as different.
            EXPECT_EQ(x.target, y.target) << "segment " << s;
            EXPECT_EQ(x.source, y.source) << "segment " << s;
            EXPECT_EQ(x.media.file, y.media.file) << "segment " << s;
            EXPECT_EQ(x.media.track.streamIndex, y.media.track.streamIndex) << "segment " << s;
        }
    }

    EXPECT_EQ(a->videoComposition.frameDuration, b->videoComposition.frameDuration);
    EXPECT_EQ(a->videoComposition.renderWidth, b->videoComposition.renderWidth);
    EXPECT_EQ(a->videoComposition.renderHeight, b->videoComposition.renderHeight);
    // The picture side hangs on one instruction: its time range, the tracks it needs, its canvas
    // and the stack of layers, whose order counts too.
    const TimelineInstruction& i = a->instruction();
    const TimelineInstruction& j = b->instruction();
    EXPECT_EQ(i.timeRange, j.timeRange);
    EXPECT_EQ(i.requiredSourceTrackIDs, j.requiredSourceTrackIDs);
    EXPECT_EQ(i.captions, j.captions);
    EXPECT_EQ(i.upscale, j.upscale);
    EXPECT_EQ(i.canvasWidth, j.canvasWidth);
    EXPECT_EQ(i.canvasHeight, j.canvasHeight);
    EXPECT_EQ(i.offsetX, j.offsetX);
    EXPECT_EQ(i.offsetY, j.offsetY);
    ASSERT_EQ(i.layers.size(), j.layers.size());
    for (std::size_t k = 0; k < i.layers.size(); ++k) expectSameLayer(i.layers[k], j.layers[k], "layer " + std::to_string(k));

    // A mix is either absent from both builds or present in both; only then are its parameters,
    // such as the ramps, compared.
    ASSERT_EQ(a->audioMix == nullptr, b->audioMix == nullptr);
    if (a->audioMix) {
        EXPECT_EQ(a->audioMix->inputParameters, b->audioMix->inputParameters);
    }
}

// A 2×2×2 .cube file that turns every colour into its opposite.
void writeInvertingCube(const std::filesystem::path& path) {
    // The stream closes when the function returns, so the whole file is on disk before the next
    // build can look at it.
    std::ofstream out(path);
    out << "LUT_3D_SIZE 2\n";
    // Red runs fastest and blue slowest, the order a .cube file lists its entries in. The first
    // line, for black, is "1 1 1" and the second, for full red, is "0 1 1".
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) out << 1 - r << " " << 1 - g << " " << 1 - b << "\n";
}

// A fresh QImage has undefined pixels; filling it makes two pictures of the same colour compare
// equal and a red and a green one differ.
QImage filled(QColor colour) {
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Two picture and two sound tracks with every kind of clip: video, reversed video at speed, a still, a
// solid, a title, a dissolve, a grade; sound with fades and A1 ducking under A2.
struct Fixture {
    Project project;
    MediaStore media;
    Uuid video, other, sound, voice, still;
    Uuid v1, v2, a1, a2;

    // The assets come first because the clips refer to them by ID. The four tracks are not added
    // here: the project has to start out with two of each kind.
    Fixture() {
        video = addFakeVideo(project, media, 20);
        other = addFakeVideo(project, media, 30);
        sound = addFakeSound(project, media, 60);
        voice = addFakeSound(project, media, 60);
        MediaAsset picture;
        // One random ID serves both as the asset's and as the key under which the picture is
        // stored, so a clip made with it finds both.
        picture.id = still = Uuid::random();
        picture.kind = MediaKind::image;
        project.assets.push_back(picture);
        media.stills[still] = filled(Qt::red);
        auto levels = std::make_shared<Waveform>();
        // 60 × 200 values for a sound of 60 seconds make 200 a second. Values 400 up to 800,
        // seconds 2 to 4 of the voice, are loud at 0.5 and the rest nearly silent at 0.01, so
        // ducking has a start and an end within the sound.
        levels->peaks.assign(60 * 200, 0.01f);
        std::fill(levels->peaks.begin() + 2 * 200, levels->peaks.begin() + 4 * 200, 0.5f);
        media.waveforms[voice] = levels;
        reverseSound(voice, 60.5);

        v1 = project.videoTracks[0].id;
        v2 = project.videoTracks[1].id;
        a1 = project.audioTracks[0].id;
        a2 = project.audioTracks[1].id;
        // V1 is filled without gaps: video 0–2 and 2–4, solid 4–5, title 5–6, still 6–7, reversed
        // video 7–9. V2, chosen by a last argument of 1, holds 0–3 and 3–5. The edits below look
        // clips up by these starts.
        add(videoClip(project, video, 0, 2, 1));
        Clip dissolved = videoClip(project, video, 2, 2, 5);
        dissolved.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        add(dissolved);
        add(solidClip(project, 4, 1, {0, 0, 1, 1}));
        Clip title = clipOn(v1, ClipKind::text, 5, 1);
        title.text.string = "Title";
        add(title);
        add(clipOn(v1, ClipKind::image, 6, 1, still));
        Clip backwards = videoClip(project, other, 7, 2, 3);
        backwards.reversed = true;
        // At double speed the two seconds on the timeline use four seconds of the source.
        backwards.speed = 2;
        add(backwards);
        Clip graded = videoClip(project, other, 0, 3, 0, 1);
        // The grade is optional and has to be given a value before its exposure can be set.
        graded.grade = ColorGrade{};
        graded.grade->exposure = 0.5;
        add(graded);
        Clip fast = videoClip(project, video, 3, 2, 2, 1);
        fast.speed = 2;
        add(fast);
        Clip music = clipOn(a1, ClipKind::audio, 0, 4, sound);
        music.fadeIn = 0.5;
        add(music);
        add(clipOn(a1, ClipKind::audio, 4, 2, sound));
        add(clipOn(a2, ClipKind::audio, 1, 5, voice));
        project.audioTracks.edit(0).duckUnder = a2;
    }

    void add(Clip clip) { project.clips.push_back(std::move(clip)); }

    // The asset's reversed sound, ready: a file of `seconds`.
    void reverseSound(const Uuid& asset, double seconds) {
        // The asset's runtime is dereferenced unchecked, so it must exist before this is called.
        // It is changed in place: whoever shares the runtime sees the new sound. An edit below
        // calls this again with the same path and length, and one sound track is still expected to
        // be placed again.
        auto [file, track] = soundFile("/nowhere/reversed.wav", seconds);
        media.runtimes[asset]->reversedAudio = MediaRuntime::ReversedAudio{file, track, track.range};
    }
};

std::size_t indexOf(const Project& p, const std::function<bool(const Clip&)>& pred) {
    // indexWhere gives a negative number when nothing matches. That is reported as a failure, and
    // 0 is returned instead, since a negative value cast to size_t would be a huge index. ASSERT
    // cannot be used here because it only works in functions returning void.
    const std::ptrdiff_t i = p.clips.indexWhere(pred);
    EXPECT_GE(i, 0);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(i, 0));
}

TEST(TimelineBuildCache, EveryEditBuildsWhatAWholeBuildGives) {
    Fixture f;
    Project& p = f.project;
    MediaStore& m = f.media;
    // Finds a clip by its track and its present start. Starts are doubles that earlier edits may
    // have computed, hence the small tolerance instead of ==.
    auto on = [](const Uuid& track, double start) {
        return [=](const Clip& c) { return c.trackID == track && std::abs(c.start - start) < 1e-9; };
    };
    // Taken before the first edit, for the last row to restore. Only the project goes back then:
    // the media keep their new still, waveform and runtimes.
    const Project original = p;
    // The random part keeps runs at the same time from sharing a file. Nothing is written here, as
    // one edit needs the path to name a file that does not exist yet.
    const std::filesystem::path lut =
        std::filesystem::temp_directory_path() / ("lumivane-build-cache-" + Uuid::random().string() + ".cube");
    // Stands in for a count in the table; the check replaces it with the number of tracks the
    // project has after that edit.
    constexpr std::size_t all = SIZE_MAX;  // every track

    struct Edit {
        const char* name;
        std::function<void()> apply;
        // Tracks the picture build and the sound build place again (the others are taken over).
        std::size_t picturesPlaced, soundPlaced;
    };
    // The two numbers belong to the picture cache and the sound cache. A row with 1, 0 thus also
    // demands that a picture edit leaves every sound track alone, and the other way round.
    const Edit edits[] = {
        {"nothing", [] {}, 0, 0},
        {"insert a solid on V1", [&] { p.clips.push_back(solidClip(p, 10, 1, {1, 1, 0, 1})); }, 1, 0},
        {"trim a V1 clip", [&] { p.clips.edit(indexOf(p, on(f.v1, 0))).duration = 1.5; }, 1, 0},
        {"move a V2 clip later", [&] { p.clips.edit(indexOf(p, on(f.v2, 3))).start = 3.5; }, 1, 0},
        {"ripple V1 from 4 s", [&] { p.clips.editWhere([&](const Clip& c) { return c.trackID == f.v1 && c.start >= 4; },
                                                       [](Clip& c) { c.start += 1; }); }, 1, 0},
        {"speed a V1 clip up", [&] {
             Clip& c = p.clips.edit(indexOf(p, on(f.v1, 2)));
             c.speed = 1.5;
             // Two seconds of source at speed 1.5 last 2 / 1.5 = 4/3 seconds, so the clip still
             // shows the same stretch of its source.
             c.duration = 4.0 / 3;
         }, 1, 0},
        {"grade a V1 clip", [&] { p.clips.edit(indexOf(p, on(f.v1, 0))).grade = ColorGrade{"Warm", 0.8, 0.2, 5, 10, 0, 0, {}, {0.1, 0.1}, {}}; }, 1, 0},
        {"give it a look from a LUT file not written yet", [&] { p.clips.edit(indexOf(p, on(f.v1, 0))).grade->look = lut.string(); }, 1, 0},
        {"the LUT file is written", [&] { writeInvertingCube(lut); }, 0, 0},
        {"add a dissolve on V2", [&] { p.clips.edit(indexOf(p, on(f.v2, 3.5))).transitionIn = Transition{TransitionKind::dissolve, 1}; }, 1, 0},
        {"move a clip from V2 to V1", [&] {
             // Both the track it leaves and the track it joins change, hence two placed. Second 12
             // is where V1 ends by now: the solid inserted at 10 was rippled to 11 and lasts one
             // second.
             Clip& c = p.clips.edit(indexOf(p, on(f.v2, 0)));
             c.trackID = f.v1;
             c.start = 12;
         }, 2, 0},
        {"delete the V1 title", [&] { p.clips.erase(indexOf(p, [](const Clip& c) { return c.kind == ClipKind::text; })); }, 1, 0},
        {"add a picture track with a clip", [&] {
             // The track has to be added before the clip, which names it by its index, 2.
             const Uuid v3 = addTrack(p, TrackKind::video);
             p.clips.push_back(videoClip(p, f.other, 0, 2, 0, 2));
             (void)v3;
         }, 1, 0},
        {"hide V2", [&] { p.videoTracks.edit(1).hidden = true; }, 1, 0},
        {"remove V2 with its clips", [&] {
             // Two picture tracks remain, the former third now at index 1, and one of the two is
             // expected to be placed again.
             p.clips.removeIf([&](const Clip& c) { return c.trackID == f.v2; });
             p.videoTracks.erase(1);
         }, 1, 0},
        {"change a sound clip's gain", [&] { p.clips.edit(indexOf(p, on(f.a1, 4))).gainDB = -6; }, 0, 1},
        // A1 ducks under A2: what changes A2's sound changes A1's too.
        {"move the sound A1 ducks under", [&] { p.clips.edit(indexOf(p, on(f.a2, 1))).start = 2; }, 0, 2},
        {"the voice's waveform is redone", [&] {
             // A changed copy replaces the old waveform, so anything still holding the old one
             // keeps its old values. Peaks 100 up to 200 are the half second from 0.5 to 1, quiet
             // until now.
             auto louder = std::make_shared<Waveform>(*m.waveforms[f.voice]);
             std::fill(louder->peaks.begin() + 100, louder->peaks.begin() + 200, 0.5f);
             m.waveforms[f.voice] = louder;
         }, 0, 1},
        {"insert a clip without levels on A2", [&] { p.clips.push_back(clipOn(f.a2, ClipKind::audio, 9, 1, f.sound)); }, 0, 1},
        {"lower A1", [&] { p.audioTracks.edit(0).gainDB = -3; }, 0, 1},
        {"mute A2", [&] { p.audioTracks.edit(1).muted = true; }, 0, 2},
        {"solo A2", [&] { p.audioTracks.edit(1).muted = false; p.audioTracks.edit(1).solo = true; }, 0, 2},
        {"add a sound track", [&] { addTrack(p, TrackKind::audio); }, 0, 1},
        {"reverse the voice", [&] { p.clips.edit(indexOf(p, on(f.a2, 2))).reversed = true; }, 0, 2},
        {"its reversed sound is made again", [&] { f.reverseSound(f.voice, 60.5); }, 0, 1},
        {"a new still for the picture", [&] { m.stills[f.still] = filled(Qt::green); }, 1, 0},
        {"the video is opened again", [&] { m.runtimes[f.video] = std::make_shared<MediaRuntime>(*m.runtimes[f.video]); }, 1, 0},
        {"the sound is opened again", [&] { m.runtimes[f.sound] = std::make_shared<MediaRuntime>(*m.runtimes[f.sound]); }, 0, 2},
        // V1, A1 and A2 hold more than one clip: their order in the list changes.
        {"reorder the clip list", [&] { p.clips.sort([](const Clip& a, const Clip& b) { return a.start > b.start; }); }, 1, 2},
        {"an asset's length changes", [&] { p.assets.edit(0).endSecond = 19; }, all, all},
        {"change the rate", [&] { p.fps = 25; }, all, all},
        {"undo to the start", [&] { p = original; }, all, all},
    };

    // Three kinds of build run side by side: live picture without sound, live sound without
    // picture, and both together as an export.
    BuiltTimeline::Parameters picture = pictureParameters(320, 180);
    picture.live = true;
    BuiltTimeline::Parameters sound;
    sound.video = false;
    sound.audio = true;
    sound.renderWidth = sound.renderHeight = 16;
    sound.live = true;
    BuiltTimeline::Parameters both = pictureParameters(320, 180);  // an export: hidden and muted tracks left out
    both.audio = true;
    // Each set of parameters needs a cache of its own. With one shared cache every build would
    // follow one with other settings, start over, and make the counts meaningless.
    TimelineBuildCache pictures, sounds, exports;
    // The first builds fill the caches, so that the counts after the first row measure that edit
    // and not the filling.
    for (auto [params, cache] : {std::pair{&picture, &pictures}, std::pair{&sound, &sounds}, std::pair{&both, &exports}})
        ASSERT_TRUE(BuiltTimeline::build(p, m, *params, cache));

    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        for (auto [params, cache] : {std::pair{&picture, &pictures}, std::pair{&sound, &sounds}, std::pair{&both, &exports}}) {
            // Built without a cache from the same state, this is the yardstick, and it leaves the
            // counters read below to the cached build.
            const auto fresh = BuiltTimeline::build(p, m, *params);
            const auto kept = BuiltTimeline::build(p, m, *params, cache);
            expectSameTimeline(kept, fresh);
        }
        EXPECT_EQ(pictures.placedTracks(), edit.picturesPlaced == all ? p.videoTracks.size() : edit.picturesPlaced);
        EXPECT_EQ(sounds.placedTracks(), edit.soundPlaced == all ? p.audioTracks.size() : edit.soundPlaced);
        // No track may be missed or counted twice. A hidden or muted track counts as well in these
        // live builds; the export cache's counters are not checked, as it leaves such tracks out.
        EXPECT_EQ(pictures.placedTracks() + pictures.reusedTracks(), p.videoTracks.size());
        EXPECT_EQ(sounds.placedTracks() + sounds.reusedTracks(), p.audioTracks.size());
        // Only an upper bound, because the project's list holds the sound clips too.
        EXPECT_LE(pictures.reusedClips() + pictures.placedClips(), p.clips.size());
    }
    // Not earlier, because the first V1 clip's look names this file until the last row restores
    // the project.
    std::filesystem::remove(lut);
}

// A track placed again takes over its clips up to the first one that changed or whose transition
// neighbours changed, and places the rest: the build is still the whole build's, segment by segment.
TEST(TimelineBuildCache, AnEditPlacesATrackFromItsFirstChangedClip) {
    Project p;
    MediaStore m;
    const Uuid video = addFakeVideo(p, m, 60);
    const Uuid v1 = p.videoTracks[0].id;
    // Ten clips of a second that follow each other; the sixth dissolves in, the eighth is graded.
    for (int i = 0; i < 10; ++i) {
        // Clip i starts at second i and shows the source from 2i + 1: clip 3 from 7, while clip 2
        // stopped at 6. The source jumps at each cut, so no clip merely continues the one before.
        Clip clip = videoClip(p, video, i, 1, 2 * i + 1);
        if (i == 5) clip.transitionIn = Transition{TransitionKind::dissolve, 0.5};
        if (i == 7) clip.grade = ColorGrade{"Warm", 0.8, 0.2, 5, 10, 0, 0, {}, {0.1, 0.1}, {}};
        p.clips.push_back(std::move(clip));
    }
    // Looks a clip up by where it starts now, so a row must name the start earlier rows gave it:
    // "and back" looks for 10, not 9.
    auto at = [&](double start) {
        const std::ptrdiff_t i = p.clips.indexWhere([&](const Clip& c) { return c.trackID == v1 && std::abs(c.start - start) < 1e-9; });
        EXPECT_GE(i, 0);
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(i, 0));
    };
    struct Edit {
        const char* name;
        std::function<void()> apply;
        // The two add up to the clips V1 has after the edit, such as 8 + 2 = 10, then 9 + 2 = 11
        // once one is appended.
        std::size_t reused, placed;  // clips of V1
    };
    // The clip before a changed one is placed again too, as its neighbour changed. Fading in the
    // eighth of 11 clips keeps six and places the seventh onwards, five. Removing the fourth
    // original clip, by then fifth in order because of the solid, places its predecessor as well:
    // three kept, eight placed.
    const Edit edits[] = {
        // The clip before it loses its neighbour after.
        {"move the last clip a second later", [&] { p.clips.edit(at(9)).start = 10; }, 8, 2},
        {"and back", [&] { p.clips.edit(at(10)).start = 9; }, 8, 2},
        {"append a clip", [&] { p.clips.push_back(videoClip(p, video, 10, 1, 30)); }, 9, 2},
        {"fade the eighth clip in", [&] { p.clips.edit(at(7)).fadeIn = 0.3; }, 6, 5},
        // The sixth clip's dissolve reaches back into the fifth.
        {"lengthen the dissolve", [&] { p.clips.edit(at(5)).transitionIn->duration = 0.8; }, 4, 7},
        // A dip to black conceals the end of the fifth clip.
        {"make it a dip to black", [&] { p.clips.edit(at(5)).transitionIn->kind = TransitionKind::dipToBlack; }, 4, 7},
        {"trim the first clip", [&] { p.clips.edit(at(0)).duration = 0.5; }, 0, 11},
        // The first clip gains a neighbour after it.
        {"put a solid in the gap", [&] { p.clips.push_back(solidClip(p, 0.5, 0.5, {1, 0, 0, 1})); }, 0, 12},
        // Start order and neighbours stay: every clip is taken over.
        {"turn the clip list round", [&] { p.clips.sort([](const Clip& a, const Clip& b) { return a.start > b.start; }); }, 12, 0},
        {"remove the fourth clip", [&] { p.clips.erase(at(3)); }, 3, 8},
    };

    const BuiltTimeline::Parameters params = pictureParameters(320, 180);
    TimelineBuildCache cache;
    ASSERT_TRUE(BuiltTimeline::build(p, m, params, &cache));
    // Nothing could be taken over yet, so all ten clips are placed.
    EXPECT_EQ(cache.placedClips(), 10u);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        const auto kept = BuiltTimeline::build(p, m, params, &cache);
        expectSameTimeline(kept, BuiltTimeline::build(p, m, params));
        // One track even when the list is merely turned round: V1 then counts as placed although
        // all twelve of its clips are taken over. The other picture track is empty and never
        // changes.
        EXPECT_EQ(cache.placedTracks(), 1u);
        EXPECT_EQ(cache.reusedClips(), edit.reused);
        EXPECT_EQ(cache.placedClips(), edit.placed);
    }
}

// The same for a sound track: its clips up to the first changed one are taken over with the track's
// segments, write position, mix ramps and signature as they stood, unless the spans it ducks under
// changed.
TEST(TimelineBuildCache, AnEditPlacesASoundTrackFromItsFirstChangedClip) {
    Project p;
    MediaStore m;
    const Uuid music = addFakeSound(p, m, 60);
    const Uuid voice = addFakeSound(p, m, 60);
    const Uuid a1 = p.audioTracks[0].id;
    const Uuid a2 = p.audioTracks[1].id;
    auto levels = std::make_shared<Waveform>();
    levels->peaks.assign(60 * 200, 0.01f);
    // The voice is loud from second 3 to 5. Its clip on A2 covers 0 to 6, so the loud part lies
    // within the clips of A1 once that track ducks.
    std::fill(levels->peaks.begin() + 3 * 200, levels->peaks.begin() + 5 * 200, 0.5f);
    m.waveforms[voice] = levels;
    // Ten clips of a second that follow each other on A1, with fades, gains, a ramp and a sped-up one;
    // one voice clip on A2.
    for (int i = 0; i < 10; ++i) {
        Clip clip = clipOn(a1, ClipKind::audio, i, 1, music);
        clip.sourceStart = 2 * i + 1;
        // Gains run from 0 to -9 dB, different for each clip, so a clip taken over with another's
        // level would show in the mix.
        clip.gainDB = -i;
        if (i % 3 == 0) clip.fadeIn = 0.25;
        if (i == 4) {
            clip.fadeOut = 0.5;
            clip.fadeOutCurve = FadeCurve::smooth;
        }
        if (i == 6) clip.speed = 2;
        // The ramp begins at 17, which is this clip's sourceStart, 2 × 8 + 1.
        if (i == 8) clip.ramp = SpeedRamp{17, 17.2, 17.6, 17.9, 1, 0.5};
        p.clips.push_back(std::move(clip));
    }
    p.clips.push_back(clipOn(a2, ClipKind::audio, 0, 6, voice));
    auto at = [&](double start) {
        // The track is part of the test because the voice on A2 also starts at 0 and must not be
        // taken for A1's first clip.
        const std::ptrdiff_t i = p.clips.indexWhere([&](const Clip& c) { return c.trackID == a1 && std::abs(c.start - start) < 1e-9; });
        EXPECT_GE(i, 0);
        return static_cast<std::size_t>(std::max<std::ptrdiff_t>(i, 0));
    };
    struct Edit {
        const char* name;
        std::function<void()> apply;
        // The order is the reverse of the picture test's table: placed first, then reused.
        std::size_t placed, reused;  // clips of the tracks placed again; clips of them taken over
    };
    // Unlike pictures, the sound clip before a changed one is kept: lowering the eighth of 11
    // places four and keeps seven. Only tracks placed again count, so A2's voice is missing from
    // the sums until it moves itself: ten clips of A1 and the voice make 11.
    const Edit edits[] = {
        {"move the last clip a second later", [&] { p.clips.edit(at(9)).start = 10; }, 1, 9},
        {"and back", [&] { p.clips.edit(at(10)).start = 9; }, 1, 9},
        {"append a clip", [&] { p.clips.push_back(clipOn(a1, ClipKind::audio, 10, 1, music)); }, 1, 10},
        {"lower the eighth clip", [&] { p.clips.edit(at(7)).gainDB = -20; }, 4, 7},
        {"fade the fifth clip out straight", [&] { p.clips.edit(at(4)).fadeOutCurve.reset(); }, 7, 4},
        // Overlapping the clip before, the moved clip finds no room and stays silent; the rest carry on.
        {"pull the seventh clip back over the sixth", [&] { p.clips.edit(at(6)).start = 5.5; }, 5, 6},
        {"remove the fourth clip", [&] { p.clips.erase(at(3)); }, 7, 3},
        {"trim the first clip", [&] { p.clips.edit(at(0)).duration = 0.5; }, 10, 0},
        // Start order stays: every clip of A1 is taken over (A2's one clip is the same list).
        {"turn the clip list round", [&] { p.clips.sort([](const Clip& a, const Clip& b) { return a.start > b.start; }); }, 0, 10},
        // From now A1 ducks under A2: its spans change, and it is placed whole.
        {"duck A1 under A2", [&] { p.audioTracks.edit(0).duckUnder = a2; }, 10, 0},
        {"move the ninth clip a little", [&] { p.clips.edit(at(8)).start = 8.25; }, 3, 7},
        {"move the voice, which A1 ducks under", [&] { p.clips.edit(p.clips.indexWhere([&](const Clip& c) { return c.trackID == a2; })).start = 1; }, 11, 0},
        // First in the list at the same start, it is placed first and the clip it overlaps stays silent.
        {"a clip before any other", [&] { p.clips.insert(0, clipOn(a1, ClipKind::audio, 0, 0.25, music)); }, 11, 0},
    };

    // Sound only, and not live, unlike the sound build of the first test.
    BuiltTimeline::Parameters params;
    params.video = false;
    params.audio = true;
    params.renderWidth = params.renderHeight = 16;
    TimelineBuildCache cache;
    ASSERT_TRUE(BuiltTimeline::build(p, m, params, &cache));
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        const auto kept = BuiltTimeline::build(p, m, params, &cache);
        expectSameTimeline(kept, BuiltTimeline::build(p, m, params));
        // Clips are counted here instead of tracks, since an edit to the voice also reaches A1
        // once A1 ducks under it.
        EXPECT_EQ(cache.placedClips(), edit.placed);
        EXPECT_EQ(cache.reusedClips(), edit.reused);
    }
}

TEST(TimelineBuildCache, OtherSettingsStartOver) {
    Fixture f;
    TimelineBuildCache cache;
    auto params = pictureParameters(320, 180);
    ASSERT_TRUE(BuiltTimeline::build(f.project, f.media, params, &cache));
    ASSERT_TRUE(BuiltTimeline::build(f.project, f.media, params, &cache));
    // The second build has the same project, media and settings, so both picture tracks, V1 and
    // V2, are taken over.
    EXPECT_EQ(cache.reusedTracks(), 2u);
    params.renderWidth = 640;
    params.renderHeight = 360;
    const auto bigger = BuiltTimeline::build(f.project, f.media, params, &cache);
    // Nothing in the project changed, only the render size, and yet both tracks have to be placed
    // again.
    EXPECT_EQ(cache.placedTracks(), 2u);
    expectSameTimeline(bigger, BuiltTimeline::build(f.project, f.media, params));
    // A cleared cache builds everything again.
    cache.clear();
    ASSERT_TRUE(BuiltTimeline::build(f.project, f.media, params, &cache));
    // The settings are those of the build before, so only the clearing can account for both tracks
    // being placed again.
    EXPECT_EQ(cache.placedTracks(), 2u);
}

}  // namespace
}  // namespace lumivane
