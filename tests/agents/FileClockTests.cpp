// A file whose pictures and sound both begin well after the file's zero (an MP4 or MOV cut with its
// timestamps kept, a recording remuxed from a transport stream) edits like any other: the library shows
// its content's length, a whole clip is that content, and every moment of a clip plays the same second
// of the file on its pictures and its sound, within a frame, through transitions' handles, ramps,
// reversals, freeze frames, get_frame, scrubbing and the beats of a music bed. Fixtures
// hold a white flash on a blue picture and a beep at the same seconds of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "agents/tools/ToolTestSupport.h"
#include "assistant/LocalImprover.h"
#include "analysis/MusicAnalysis.h"
#include "media/MediaStore.h"
#include "model/ClipDefaults.h"
#include "model/SourceBounds.h"
#include "model/SpeedRamp.h"
#include "playback/CompositionAudioReader.h"
#include "playback/support/SoundFixtures.h"
#include "render/BuiltTimeline.h"
#include "render/TimelineTestSupport.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

constexpr double fps = 30;
constexpr double frame = 1 / fps;
constexpr double fileEnd = 5.4;                          // where both tracks end, in the file's seconds
const std::vector<double> marks = {1.9, 2.9, 3.9, 4.9};  // the flashes and beeps, 0.1 s each

// A fixture file: its pictures and its sound begin at these seconds of the file.
struct LateFile {
    const char* name;
    double pictureStart, soundStart;
};
// Both tracks 1.4 s in, as a QuickTime file cut with its timestamps kept (the AAC sound's priming puts
// its first sample a little before its pictures), and tracks that start apart and late.
const LateFile bothLate{"both-late", 1.4, 1.4};
const LateFile apartLate{"apart-late", 1.9, 1.4};

// Between-expressions that are 1 over each mark, counted from a track's own start.
std::string during(double trackStart) {
    std::string sum;
    for (double m : marks) {
        const std::string from = std::to_string(m - trackStart);
        sum += (sum.empty() ? "" : "+") + std::string("between(t,") + from + "," + from + "+0.099)";
    }
    return sum;
}

// The picture of get_frame's answer.
QImage pictureOf(const MCPToolOutcome& outcome) {
    if (!outcome || outcome->size() != 2) return {};
    const std::string data = outcome->front().value("data", "");
    return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(data)));
}

// The seconds at which a value rises above `threshold` after at least 0.05 s at or below it (a tone
// crosses zero twice a cycle; its envelope counts).
std::vector<double> onsets(const std::vector<double>& values, double step, double threshold) {
    std::vector<double> at;
    double lastAbove = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!(values[i] > threshold)) continue;
        const double t = double(i) * step;
        if (lastAbove < 0 || t - lastAbove >= 0.05) at.push_back(t);
        lastAbove = t;
    }
    return at;
}

class FileClock : public MediaFixtureSuite {
protected:
    static fs::path fileOf(const LateFile& f) {
        const auto pictures = fixtures->get(
            std::string(f.name) + "-pictures.mp4",
            joined(lavfiInput("color=c=blue:s=64x48:r=30:d=" + std::to_string(fileEnd - f.pictureStart) +
                              ",drawbox=c=white:t=fill:enable='" + during(f.pictureStart) + "'"),
                   h264Options(30)));
        const auto sound = fixtures->get(std::string(f.name) + "-sound.m4a",
                                         joined(lavfiInput("aevalsrc='0.5*sin(2*PI*1000*t)*(" + during(f.soundStart) +
                                                           ")':s=48000:d=" + std::to_string(fileEnd - f.soundStart)),
                                                aacOptions(1)));
        return fixtures->get(std::string(f.name) + ".mov",
                             {"-itsoffset", std::to_string(f.pictureStart), "-i", pictures.string(), "-itsoffset",
                              std::to_string(f.soundStart), "-i", sound.string(), "-map", "0:v", "-map", "1:a", "-c",
                              "copy"});
    }

    void SetUp() override {
        Project project;
        project.width = 64;
        project.height = 48;
        project.fps = fps;
        tools_.load(project);
    }

    EditorModel& editor() { return *tools_.editor; }

    // The file brought into the library as a person's import brings it.
    MediaAsset import(const fs::path& file) {
        std::optional<std::vector<MediaAsset>> added;
        editor().importURLs({file}, false, [&](std::vector<MediaAsset> assets) { added = std::move(assets); });
        EXPECT_TRUE(spinUntil([&] { return added.has_value(); }, 120000, 5));
        if (!added || added->size() != 1) {
            ADD_FAILURE() << file << " was not imported";
            return {};
        }
        return added->front();
    }

    // The whole file where a drop from the library puts it: a clip of its pictures on V1 and of its sound
    // on A1 from `at`.
    std::vector<Clip> wholeClips(const MediaAsset& asset, double at) {
        const Project& p = editor().project();
        return editor().makeClips(DragPayload::asset(asset.id), p.videoTracks[0].id, p.audioTracks[0].id, at);
    }

    // The picture built for the viewer: the middle pixel's red at each frame, and the frames' times.
    std::vector<double> reds() {
        auto built = BuiltTimeline::build(editor().project(), editor().media(), pictureParameters(64, 48));
        EXPECT_TRUE(built);
        if (!built) return {};
        auto source = built->makeFrameSource();
        std::vector<double> red;
        for (int k = 0; k < std::lround(built->duration * fps); ++k) {
            auto picture = source->frame((k + 0.5) * frame);
            if (!picture) return {};
            const auto* p = picture->pixels->data() + static_cast<std::size_t>(picture->bytesPerLine) * 24 + 32 * 4;
            red.push_back(p[2]);
        }
        return red;
    }

    // The sound built for the viewer: the loudness of each sample of the left channel.
    std::vector<double> sound() {
        BuiltTimeline::Parameters p;
        p.video = false;
        p.audio = true;
        p.renderWidth = p.renderHeight = 16;
        auto built = BuiltTimeline::build(editor().project(), editor().media(), p);
        EXPECT_TRUE(built);
        if (!built) return {};
        CompositionAudioReader reader(*built->composition, built->audioMix.get());
        const std::vector<float> s = readAll(reader);
        std::vector<double> left;
        for (std::size_t i = 0; i < s.size(); i += 2) left.push_back(std::abs(s[i]));
        return left;
    }

    // Flashes and beeps land where the clip shows those seconds of the file, each within a frame of it (a
    // flash is seen from the first frame that starts after it, a ramp's stretched sound starts a little
    // early).
    void expectInSync(const std::vector<double>& expected, const std::string& what) {
        const std::vector<double> flashes = onsets(reds(), frame, 40);
        const std::vector<double> beeps = onsets(sound(), 1.0 / CompositionAudioReader::sampleRate, 0.1);
        ASSERT_EQ(flashes.size(), expected.size()) << what << ": every flash shows, once";
        ASSERT_EQ(beeps.size(), expected.size()) << what << ": every beep sounds, once";
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(flashes[i], expected[i], frame + 1e-6) << what << ": flash " << i;
            EXPECT_NEAR(beeps[i], expected[i], frame) << what << ": beep " << i;
            std::printf("[ measured ] %s: flash %zu at %.3f s (expected %.3f), beep %+.1f ms from it\n", what.c_str(), i,
                        flashes[i], expected[i], (beeps[i] - flashes[i]) * 1000);
        }
    }

    // The both-late file as a project saved before assets knew where their content starts recorded it: as
    // long as the file's seconds.
    static MediaAsset storedAsset() {
        MediaAsset asset;
        asset.id = Uuid::random();
        asset.path = fileOf(bothLate).string();
        asset.name = "both-late";
        asset.kind = MediaKind::video;
        asset.endSecond = fileEnd;
        asset.width = 64;
        asset.height = 48;
        asset.fps = fps;
        asset.hasAudio = true;
        return asset;
    }

    ToolFixture tools_;
};

// Where a forward clip shows each mark: the timeline second its mapping gives, for marks within it.
std::vector<double> forwardMoments(const Clip& clip, double from, double to) {
    std::vector<double> at;
    for (double m : marks) {
        if (m < clip.sourceStart) continue;
        const double t = clip.start + clip.timelineSpan(clip.sourceStart, m);
        if (t >= from && t < to) at.push_back(t);
    }
    return at;
}

TEST_F(FileClock, AWholeFileIsItsContentAndPlaysInSync) {
    for (const LateFile& file : {bothLate, apartLate}) {
        SCOPED_TRACE(file.name);
        SetUp();
        const MediaAsset asset = import(fileOf(file));
        ASSERT_FALSE(asset.id.isNil());
        const double first = std::min(file.pictureStart, file.soundStart);
        // The library's length: from the first sample of its tracks to the end of its pictures.
        EXPECT_NEAR(asset.firstSecond(), first, 0.03);
        EXPECT_NEAR(asset.contentLength(), fileEnd - asset.firstSecond(), 1e-9);
        EXPECT_LT(asset.contentLength(), 4.05) << "no seconds of nothing";
        const nlohmann::json listed = jsonOf(tools_.call("list_media"));
        ASSERT_TRUE(listed.is_array() && listed.size() == 1);
        const nlohmann::json& item = listed[0];
        EXPECT_NEAR(item.value("duration", 0.0), asset.contentLength(), 0.001);
        EXPECT_NEAR(item.value("source_start", 0.0), asset.firstSecond(), 0.001);

        // A whole clip: the content, ending with the last picture.
        editor().insertClips(wholeClips(asset, 0));
        const Clip picture = editor().project().clips[0];
        EXPECT_NEAR(picture.sourceStart, asset.firstSecond(), 1e-9);
        EXPECT_NEAR(picture.duration, std::floor(asset.contentLength() * fps + 1e-6) / fps, 1e-9);
        const std::vector<double> red = reds();
        ASSERT_FALSE(red.empty());
        expectInSync(forwardMoments(picture, 0, picture.end()), std::string(file.name) + " whole");

        // get_frame and the scrub picture show the same second as playback: a flash where it flashes, the
        // blue picture between flashes and at the clip's last frame, never black.
        auto built = BuiltTimeline::build(editor().project(), editor().media(), pictureParameters(64, 48));
        ASSERT_TRUE(built);
        ASSERT_EQ(built->instruction().layers.size(), 1u);
        const auto& scrub = built->instruction().layers[0].scrub;
        ASSERT_TRUE(scrub);
        const double flash = forwardMoments(picture, 0, picture.end()).at(1) + frame;
        for (const auto& [t, white] : {std::pair{flash, true}, std::pair{flash + 0.5, false},
                                       std::pair{picture.end() - frame / 2, false}}) {
            const QImage got = pictureOf(tools_.call("get_frame", {{"time", t}}));
            ASSERT_FALSE(got.isNull()) << t;
            const QColor middle(got.pixel(got.width() / 2, got.height() / 2));
            EXPECT_GT(white ? middle.red() : middle.blue(), 200)
                << "get_frame at " << t << (white ? " shows the flash" : " shows the picture");
            const std::optional<double> scrubbed = scrub->sourceTime(t);
            ASSERT_TRUE(scrubbed) << "a scrub picture at " << t;
            const double shown = asset.firstSecond() + t;  // the file's second the clip plays there
            EXPECT_NEAR(*scrubbed, shown, frame) << "scrubbing at " << t;
        }
    }
}

// The clip laid out by a case: the late file's pictures and sound, and the clip that shows the marks.
struct Laid {
    Clip shown;
    double from = 0, to = 0;  // the timeline seconds over which its flashes are counted
    bool reversed = false;
};

TEST_F(FileClock, HandlesRampsAndReversalsKeepTheFilesSeconds) {
    struct Case {
        const char* name;
        // Lays the case's clips on the project from the whole clips of the file.
        std::function<Laid(Project&, std::vector<Clip>, const MediaAsset&)> lay;
    };
    const Case cases[] = {
        {"trimmed into, with a dissolve in and out",
         [](Project& p, std::vector<Clip> clips, const MediaAsset& asset) {
             // A 4 s clip first, then the file from 0.2 s into its content, then another, each joined by a
             // 1 s dissolve.
             Clip before = makeClip(ClipKind::solid, p.videoTracks[0].id, 0, 4);
             before.color = RGBA{0, 0, 0, 1};
             for (Clip& c : clips) {
                 c.start = 4;
                 c.sourceStart = asset.firstSecond() + 0.2;
                 c.duration = 3;
             }
             clips[0].transitionIn = Transition{TransitionKind::dissolve, 1};
             Clip after = makeClip(ClipKind::solid, p.videoTracks[0].id, 7, 2);
             after.color = RGBA{0, 0, 0, 1};
             after.transitionIn = Transition{TransitionKind::dissolve, 1};
             p.clips.push_back(before);
             for (const Clip& c : clips) p.clips.push_back(c);
             p.clips.push_back(after);
             return Laid{clips[0], 4, 7};
         }},
        {"a ramp to double speed over the content's 2.5 to 3.5 s",
         [](Project& p, std::vector<Clip> clips, const MediaAsset& asset) {
             const double f = asset.firstSecond();
             for (Clip& c : clips) {
                 c.speed = 2;
                 c.ramp = SpeedRamp{f + 2.4, f + 2.5, f + 3.5, f + 3.6, 1, 1};
                 c.duration = c.timelineSpan(c.sourceStart, asset.endSecond) - 0.01;
                 p.clips.push_back(c);
             }
             return Laid{clips[0], 0, clips[0].end()};
         }},
        {"reversed", [](Project& p, std::vector<Clip> clips, const MediaAsset&) {
             for (Clip& c : clips) p.clips.push_back(c);
             return Laid{clips[0], 0, clips[0].end(), true};
         }},
    };
    for (const LateFile& file : {bothLate, apartLate}) {
        for (const Case& c : cases) {
            const std::string what = std::string(file.name) + ", " + c.name;
            SCOPED_TRACE(what);
            SetUp();
            const MediaAsset asset = import(fileOf(file));
            ASSERT_FALSE(asset.id.isNil());
            std::optional<Laid> laid;
            editor().commit([&](Project& p) { laid = c.lay(p, wholeClips(asset, 0), asset); });
            ASSERT_TRUE(laid);
            if (laid->reversed) {
                editor().setSelection({editor().project().clips[0].id, editor().project().clips[1].id});
                editor().reverse();
                std::optional<bool> ready;
                editor().media().awaitReversedAudio(editor().project(), [&] { ready = true; });
                ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }, 120000, 5));
            }
            const Clip& shown = *clip(editor().project(), laid->shown.id);
            std::vector<double> expected;
            if (laid->reversed) {
                // Backwards, a flash's last picture comes first: the file's second (mark + 0.1) counted
                // from the file's end.
                for (double m : marks) {
                    const double s = fileSecond(asset, true, m + 0.1);
                    if (s >= shown.sourceStart) expected.push_back(shown.start + (s - shown.sourceStart) / shown.speed);
                }
                std::sort(expected.begin(), expected.end());
                std::erase_if(expected, [&](double t) { return t >= shown.end() - frame; });
            } else {
                expected = forwardMoments(shown, laid->from, laid->to);
            }
            ASSERT_FALSE(expected.empty());
            expectInSync(expected, what);
        }
    }
}

TEST_F(FileClock, FreezeFramesHoldTheSecondTheyShow) {
    for (const LateFile& file : {bothLate, apartLate}) {
        SCOPED_TRACE(file.name);
        SetUp();
        const MediaAsset asset = import(fileOf(file));
        editor().insertClips(wholeClips(asset, 0));
        const Clip picture = editor().project().clips[0];
        // Freezing where the clip shows a flash holds the flash, and where it shows its first picture that
        // picture; before the pictures begin (sound first) a freeze holds nothing, as the clip shows there.
        enum Shows { flashing, picturing, nothing };
        const double flash = forwardMoments(picture, 0, picture.end()).at(2) + frame;
        const double firstPicture = file.pictureStart - asset.firstSecond() + frame;
        std::vector<std::pair<double, Shows>> moments{{flash, flashing}, {firstPicture, picturing}};
        if (firstPicture > 2 * frame) moments.push_back({frame, nothing});
        for (const auto& [at, shows] : moments) {
            editor().setSelection({picture.id});
            editor().seek(at);
            editor().freezeFrame(1);
            const Clip* held = editor().project().clips.find([](const Clip& c) { return c.isFreeze(); });
            ASSERT_TRUE(held) << at;
            const QImage got = pictureOf(tools_.call("get_frame", {{"time", held->start + 0.5}}));
            ASSERT_FALSE(got.isNull());
            const QColor middle(got.pixel(got.width() / 2, got.height() / 2));
            if (shows == flashing) {
                EXPECT_GT(middle.red(), 200) << "the freeze at " << at << " holds the flash";
            } else if (shows == picturing) {
                EXPECT_GT(middle.blue(), 200) << "the freeze at " << at << " holds the first picture";
            } else {
                EXPECT_LT(middle.blue(), 40) << "the freeze at " << at << " holds nothing";
            }
            editor().undo();
        }
    }
}

// A project saved before its assets knew where their content starts has a whole clip of such a file from
// 0, as long as the file's seconds: opened, it shows what it showed (the content from its start) and no
// longer runs on into seconds of nothing. Undo steps made before then keep to it too.
TEST_F(FileClock, AStoredClipFromZeroOpensShowingWhatItShowed) {
    // The project as it was saved: the asset without its content's start, the clip from 0 for the whole
    // of the file's seconds.
    Project stored = editor().project();
    const MediaAsset asset = storedAsset();
    stored.assets.push_back(asset);
    Clip picture = makeClip(ClipKind::video, stored.videoTracks[0].id, 0, fileEnd);
    picture.assetID = asset.id;
    stored.clips.push_back(picture);
    tools_.load(stored);
    // An edit made while the file is still being opened: its undo step holds the clip from 0.
    editor().commit([](Project& p) { p.clips.edit(0).gainDB = -6; });
    ASSERT_FALSE(editor().project().assets[0].contentStart) << "the file is opened in the background";
    ASSERT_TRUE(spinUntil([&] { return editor().project().assets[0].contentStart.has_value(); }, 120000, 5));
    const MediaAsset& known = editor().project().assets[0];
    EXPECT_NEAR(known.firstSecond(), 1.4, 1e-9);
    for (const char* when : {"opened", "undone"}) {
        SCOPED_TRACE(when);
        const Clip& opened = editor().project().clips[0];
        EXPECT_NEAR(opened.sourceStart, known.firstSecond(), 1e-9);
        EXPECT_EQ(opened.start, 0);
        EXPECT_NEAR(opened.duration, known.contentLength(), 1e-6) << "no seconds of nothing at its end";
        if (std::string(when) == "opened") {
            ASSERT_TRUE(editor().undo());
        }
    }
    EXPECT_EQ(editor().project().clips[0].gainDB, 0) << "the undo took the edit back";
    EXPECT_FALSE(editor().canUndo());
    std::vector<double> expected;
    for (double m : marks) expected.push_back(m - 1.4);
    const std::vector<double> flashes = onsets(reds(), frame, 40);
    ASSERT_EQ(flashes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(flashes[i], expected[i], frame + 1e-6);
}

// The same project with the clip reversed: backwards from the file's end, it showed the content and then
// the lead-in's seconds of nothing. Opened, it shows the content backwards as it did and ends with it.
TEST_F(FileClock, AStoredReversedClipOpensShowingWhatItShowed) {
    Project stored = editor().project();
    const MediaAsset asset = storedAsset();
    stored.assets.push_back(asset);
    const Uuid link = Uuid::random();
    for (const auto& [kind, track] : {std::pair{ClipKind::video, stored.videoTracks[0].id},
                                      std::pair{ClipKind::audio, stored.audioTracks[0].id}}) {
        Clip c = makeClip(kind, track, 0, fileEnd);
        c.assetID = asset.id;
        c.reversed = true;
        c.linkID = link;
        stored.clips.push_back(c);
    }
    tools_.load(stored);
    ASSERT_TRUE(spinUntil([&] { return editor().project().assets[0].contentStart.has_value(); }, 120000, 5));
    const MediaAsset& known = editor().project().assets[0];
    ASSERT_EQ(editor().project().clips.size(), 2u);
    for (const Clip& c : editor().project().clips) {
        EXPECT_EQ(c.start, 0);
        EXPECT_EQ(c.sourceStart, 0);
        EXPECT_NEAR(c.duration, known.contentLength(), 1e-6) << "no seconds of nothing at its end";
    }
    std::optional<bool> ready;
    editor().media().awaitReversedAudio(editor().project(), [&] { ready = true; });
    ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }, 120000, 5));
    // Each flash's last picture where the stored clip showed it: its second counted back from the end.
    std::vector<double> expected;
    for (double m : marks) expected.push_back(fileSecond(asset, true, m + 0.1));
    std::sort(expected.begin(), expected.end());
    expectInSync(expected, "stored reversed");
    auto built = BuiltTimeline::build(editor().project(), editor().media(), pictureParameters(64, 48));
    ASSERT_TRUE(built);
    EXPECT_NEAR(built->duration, known.contentLength(), frame) << "the edit ends with the content";
}

// The beats of an MP3 music bed land where its clicks are heard: its sound starts 25 ms into the file
// (the encoder's delay), and the bed from the library starts there.
TEST_F(FileClock, TheBeatsOfAnMP3BedLandOnItsClicks) {
    const auto song = fixtures->get(
        "clicks.mp3", joined(lavfiInput("aevalsrc=if(lt(mod(t\\,0.5)\\,0.03)\\,sin(2*PI*1500*t)\\,0):s=44100:d=9"),
                             Arguments{"-c:a", "libmp3lame", "-b:a", "128k"}));
    const MediaAsset asset = import(song);
    ASSERT_GT(asset.firstSecond(), 0.01) << "the encoder's delay";
    std::vector<Clip> bed = wholeClips(asset, 0);
    ASSERT_EQ(bed.size(), 1u);
    editor().insertClips(bed);
    const Clip& music = editor().project().clips[0];
    const auto analysis = MusicAnalysis::load(song.string());
    ASSERT_TRUE(analysis);
    ASSERT_GE(analysis->beats.size(), 12u);
    // The clicks where the bed plays them, and in the file itself (its sound read from its first sample,
    // which lies at its first second).
    const double rate = CompositionAudioReader::sampleRate;
    const std::vector<double> heard = onsets(sound(), 1 / rate, 0.05);
    const auto decoded = loadMonoSamples(song.string(), static_cast<int>(rate));
    ASSERT_TRUE(decoded);
    std::vector<double> own;
    for (float s : *decoded) own.push_back(std::abs(s));
    std::vector<double> inFile = onsets(own, 1 / rate, 0.05);
    for (double& t : inFile) t += asset.firstSecond();
    ASSERT_GE(heard.size(), 12u);
    const auto nearest = [](const std::vector<double>& times, double t) {
        return *std::min_element(times.begin(), times.end(), [&](double a, double b) { return std::abs(a - t) < std::abs(b - t); });
    };
    double drift = 0;
    for (std::size_t i = 0; i < analysis->beats.size(); ++i) {
        const double beat = analysis->beats[i];
        const double onTimeline = LocalImprover::beatOnTimeline(beat, music);
        const double click = nearest(heard, onTimeline);
        EXPECT_NEAR(click, onTimeline, frame) << "beat " << i << " within a frame of its click";
        // As far from the click as the analysis put it from the click in the file.
        drift += (onTimeline - click) - (beat - nearest(inFile, beat));
    }
    drift /= double(analysis->beats.size());
    std::printf("[ measured ] beats on the timeline lie %+.1f ms from their clicks beyond the analysis's own offset\n",
                drift * 1000);
    EXPECT_NEAR(drift, 0, 0.003) << "the beats land where their clicks are heard";
}

}  // namespace
}  // namespace lumivane
