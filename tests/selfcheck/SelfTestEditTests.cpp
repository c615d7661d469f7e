/*
 * Builds the self-test's edit from made-up assets, with no media files or rendering, and pins its
 * layout, its report lines and the list of exports planned from it. The edit builder changes the
 * project it is given and reports whether it could; the export plan is then derived from the
 * finished edit, so the build has to succeed first. Clips are checked by position in the list,
 * which makes their order part of what is tested.
 */
#include <gtest/gtest.h>

#include "SelfTestSamples.h"
#include "model/ProjectQueries.h"
#include "selfcheck/EditExports.h"
#include "selfcheck/SelfTestSetUp.h"

namespace lumivane {
namespace {

using testsupport::sampleAsset;

// The canvas size, frame rate and tracks keep the project's defaults, so values that differ after
// a build come from the builder.
Project withAssets(std::vector<MediaAsset> assets) {
    Project p;
    p.assets = SharedList<MediaAsset>(std::move(assets));
    return p;
}

TEST(SelfTestEdit, ClipsFromTheImportedMedia) {
    const auto video = sampleAsset(MediaKind::video, 6, true);
    Project p = withAssets({video});
    ASSERT_TRUE(buildSelfTestEdit(p));
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
    EXPECT_EQ(p.fps, 30);
    // The solid clip sets the length: it starts at 3.5 and lasts 1 second.
    EXPECT_EQ(duration(p), 4.5);
    ASSERT_EQ(p.clips.size(), 6u);
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, a1 = p.audioTracks[0].id;
    struct Row {
        Uuid track;
        ClipKind kind;
        double start, duration, sourceStart, speed;
    };
    // The second pair plays at speed 4, so its 1 second on the timeline uses 4 seconds of source,
    // from 2 to 6, right up to the end of the six-second asset. Nothing lies on the first video
    // track between 3 and 3.5.
    const Row rows[] = {
        {v1, ClipKind::video, 0, 2, 0, 1}, {a1, ClipKind::audio, 0, 2, 0, 1},  {v1, ClipKind::video, 2, 1, 2, 4},
        {a1, ClipKind::audio, 2, 1, 2, 4}, {v1, ClipKind::solid, 3.5, 1, 0, 1}, {v2, ClipKind::text, 0.5, 2, 0, 1},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        const Clip& c = p.clips[i];
        EXPECT_EQ(c.trackID, rows[i].track) << i;
        EXPECT_EQ(c.kind, rows[i].kind) << i;
        EXPECT_EQ(c.start, rows[i].start) << i;
        EXPECT_EQ(c.duration, rows[i].duration) << i;
        EXPECT_EQ(c.sourceStart, rows[i].sourceStart) << i;
        EXPECT_EQ(c.speed, rows[i].speed) << i;
        // The solid and the title are generated and refer to no asset.
        EXPECT_EQ(c.assetID.has_value(), i < 4) << i;
        EXPECT_EQ(c.color, (i == 4 ? RGBA{0.9, 0.2, 0.2, 1} : RGBA{0.16, 0.16, 0.2, 1})) << i;
    }
    // Links pair the picture with its sound, two links in all.
    EXPECT_TRUE(p.clips[0].linkID && p.clips[0].linkID == p.clips[1].linkID);
    // Two absent links would compare equal as well, so presence is tested before equality.
    EXPECT_TRUE(p.clips[2].linkID && p.clips[2].linkID == p.clips[3].linkID);
    EXPECT_NE(p.clips[0].linkID, p.clips[2].linkID);
    EXPECT_EQ(p.clips[0].fadeInCurve, FadeCurve::easeIn);
    EXPECT_EQ(p.clips[1].fadeIn, 0.5);
    ASSERT_TRUE(p.clips[2].grade);
    EXPECT_EQ(p.clips[2].grade->look, "Mono");
    EXPECT_EQ(p.clips[2].grade->highlights, (WheelPoint{1, 0}));
    EXPECT_EQ(p.clips[2].transitionIn, (Transition{TransitionKind::dissolve, 0.5}));
    EXPECT_EQ(p.clips[4].transform, (ClipTransform{0.5, 0.25, -0.25, std::nullopt}));
    EXPECT_EQ(p.clips[5].text.string, "Lumivane");
    EXPECT_EQ(p.clips[5].fadeOutCurve, FadeCurve::smooth);
}

TEST(SelfTestEdit, SecondVideoAndSoundFileAddClipsSevenAndEight) {
    struct Case {
        std::vector<MediaAsset> assets;
        std::size_t clips;
        // Each length is the shorter of the source and a cap, 1 second for the second video and 3
        // for the sound. A 0.4 second video stays at 0.4 and a 5 second one is cut to 1; a 10
        // second sound is cut to 3 and a 1.5 second one stays whole.
        double seventh, eighth;  // lengths; 0 when absent
    };
    const auto video = sampleAsset(MediaKind::video, 6, true);
    // In the first row the silent video comes first in the list, yet it must be passed over for
    // clips 1 to 4 and used as the second video.
    const Case cases[] = {
        {{sampleAsset(MediaKind::video, 0.4, false), video, sampleAsset(MediaKind::audio, 10, true)}, 8, 0.4, 3},
        {{video, sampleAsset(MediaKind::video, 5, true), sampleAsset(MediaKind::audio, 1.5, true)}, 8, 1, 1.5},
        {{video, sampleAsset(MediaKind::audio, 2, true)}, 7, 0, 2},
    };
    for (const Case& k : cases) {
        Project p = withAssets(k.assets);
        ASSERT_TRUE(buildSelfTestEdit(p));
        ASSERT_EQ(p.clips.size(), k.clips);
        // The extra clips end too early to lengthen the edit: at the latest 2.5 + 1 = 3.5 and 1 +
        // 3 = 4.
        EXPECT_EQ(duration(p), 4.5);
        for (std::size_t i = 6; i < p.clips.size(); ++i) {
            const Clip& c = p.clips[i];
            // The kind decides the role, not the index: with no second video the sound clip sits
            // at index 6, where the video would be.
            const bool seventh = c.kind == ClipKind::video;
            EXPECT_EQ(c.duration, seventh ? k.seventh : k.eighth);
            EXPECT_EQ(c.trackID, seventh ? p.videoTracks[1].id : p.audioTracks[1].id);
            EXPECT_EQ(c.start, seventh ? 2.5 : 1);
            EXPECT_EQ(c.gainDB, seventh ? 0 : -6);
        }
    }
    // Only a video with sound will do for clips 1 to 4.
    Project silent = withAssets({sampleAsset(MediaKind::video, 6, false), sampleAsset(MediaKind::audio, 6, true)});
    // A refused build must leave the project exactly as it was, so a copy is taken for comparison.
    const Project before = silent;
    EXPECT_FALSE(buildSelfTestEdit(silent));
    EXPECT_EQ(silent, before);
}

TEST(SelfTestEdit, ImportLines) {
    MediaAsset a = sampleAsset(MediaKind::video, 6.016, true);
    a.width = 320;
    a.height = 180;
    a.fps = 29.97;
    EXPECT_EQ(importLine("a_main.mp4", a),
              "IMPORT OK a_main.mp4 kind=video dur=6.016 320x180 fps=29.97 audio=true converted=false");
    // A whole number of seconds is still printed with one decimal, 3 as "3.0", while 6.016 above
    // keeps all its digits. A separate playable file is reported as converted=true, and the name
    // is printed as given, space included.
    MediaAsset tone = sampleAsset(MediaKind::audio, 3, true);
    tone.playablePath = "/x/Converted/tone.mov";
    EXPECT_EQ(importLine("b tone.ogg", tone),
              "IMPORT OK b tone.ogg kind=audio dur=3.0 0x0 fps=0.0 audio=true converted=true");
    // No asset stands for a failed import, which leaves just the name to report.
    EXPECT_EQ(importLine(".DS_Store", std::nullopt), "IMPORT FAIL .DS_Store");
}

TEST(SelfTestEdit, ExportPlanWithAndWithoutASoundFile) {
    using Settings = ExportSettings;
    Project edit = withAssets({sampleAsset(MediaKind::video, 6, true), sampleAsset(MediaKind::audio, 10, true)});
    ASSERT_TRUE(buildSelfTestEdit(edit));
    const auto plan = editExportPlan(edit);
    std::vector<std::string> files;
    for (const auto& planned : plan) files.push_back(planned.fileName);
    EXPECT_EQ(files, (std::vector<std::string>{"edit_h264.mp4", "edit_hevc_4k_web.mp4", "edit_noaudio.mp4", "edit.wav",
                                               "tone_0db.wav", "tone_plus6.wav", "tone_minus12.wav"}));
    EXPECT_EQ(plan[0].settings, Settings{});
    EXPECT_EQ(plan[1].settings.height, 2160);
    EXPECT_EQ(plan[1].settings.codec, Settings::Codec::hevc);
    EXPECT_EQ(plan[1].settings.quality, Settings::Quality::web);
    EXPECT_EQ(plan[2].settings.height, 360);
    EXPECT_FALSE(plan[2].settings.includeAudio);
    // The first four exports render the edit itself and differ in their settings alone.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(plan[i].project, edit);
    const double gains[] = {0, 6, -12};
    // This range starts one earlier than the next: entry 3 is a WAV of the whole edit, while
    // entries 4 to 6 are WAVs of separate one-clip projects.
    for (std::size_t i = 3; i < plan.size(); ++i) EXPECT_EQ(plan[i].settings.format, Settings::Format::wav);
    for (std::size_t i = 4; i < plan.size(); ++i) {
        const Project& tone = plan[i].project;
        // The width is 1920 where the edit has 1280, so the tone projects do not take over the
        // edit's canvas, although they share its assets.
        EXPECT_EQ(tone.width, 1920);
        EXPECT_EQ(tone.assets, edit.assets);
        ASSERT_EQ(tone.clips.size(), 1u);
        EXPECT_EQ(tone.clips[0].assetID, edit.assets[1].id);
        EXPECT_EQ(tone.clips[0].trackID, tone.audioTracks[0].id);
        EXPECT_EQ(tone.clips[0].duration, 2);
        // Entries 4, 5 and 6 pair with 0, +6 and -12 dB, matching the file names; the gain is the
        // one thing that should differ between them.
        EXPECT_EQ(tone.clips[0].gainDB, gains[i - 4]);
    }

    Project noSound = withAssets({sampleAsset(MediaKind::video, 6, true)});
    ASSERT_TRUE(buildSelfTestEdit(noSound));
    // With no sound file the three tone exports drop out: 7 - 3 = 4.
    EXPECT_EQ(editExportPlan(noSound).size(), 4u);
}

}  // namespace
}  // namespace lumivane
