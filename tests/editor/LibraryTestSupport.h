#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "media/MediaStore.h"
#include "platform/ScopedEnv.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// An editor whose home, data and Trash folders are the test's own, with tiny media made once per suite:
// "two.mp4" (2 s of 160×120 video at 25 fps with sound), "one.mp4" (the same, 1 s) and "tone.wav" (1 s of
// sound). Tests copy them where they need them.
class LibraryTest : public EditorTest {
protected:
    static void SetUpTestSuite() { fixtures = new MediaFixtures; }
    static void TearDownTestSuite() {
        delete fixtures;
        fixtures = nullptr;
    }

    void SetUp() override {
        EditorTest::SetUp();
        std::filesystem::create_directories(home / "xdg");
        xdgData.emplace("XDG_DATA_HOME", (home / "xdg").string());
    }

    static std::filesystem::path fixture(const std::string& name) {
        if (name == "tone.wav") return fixtures->get(name, joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"}));
        const double seconds = name == "two.mp4" ? 2 : 1;
        return fixtures->get(name, joined(videoInput("testsrc", 160, 120, 25, seconds), sineInput(44100, seconds),
                                          h264Options(), aacOptions(), Arguments{"-shortest"}));
    }

    // Copies a fixture to path (folders made on the way); the copy is a file of its own.
    std::filesystem::path place(const std::string& fixtureName, const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(fixture(fixtureName), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }

    // Copies "one.mp4" to each of the files (paths inside folder) and imports the folder, which the
    // library follows from then on.
    void follow(EditorModel& editor, const std::filesystem::path& folder, const std::vector<std::string>& files) {
        for (const std::string& file : files) place("one.mp4", folder / file);
        import(editor, {folder}, false);
        ASSERT_EQ(editor.project().assets.size(), files.size());
    }

    // An editor whose disk check waits 20 ms for files to hold still, with no mouse button ever held.
    std::unique_ptr<EditorModel> makeLibraryEditor() {
        EditorSetup setup;
        setup.diskSettleDelay = std::chrono::milliseconds(20);
        setup.mouseButtonsHeld = [this] { return mouseHeld; };
        return makeEditor({"lumivane"}, std::move(setup));
    }

    // Runs a task of the editor's to its end.
    template <class T>
    static T run(EditorModel& editor, MainTask<T> task) {
        std::optional<T> result;
        editor.tasks().start(std::move(task), [&](T value) { result = std::move(value); });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 60000));
        return std::move(result).value_or(T{});
    }
    static void run(EditorModel& editor, MainTask<void> task) {
        bool done = false;
        editor.tasks().start(std::move(task), [&] { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }, 60000));
    }

    // importURLs to its completion.
    static std::vector<MediaAsset> import(EditorModel& editor, std::vector<std::filesystem::path> urls, bool reveal) {
        std::optional<std::vector<MediaAsset>> result;
        editor.importURLs(std::move(urls), reveal, [&](std::vector<MediaAsset> assets) { result = std::move(assets); });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 60000));
        return std::move(result).value_or(std::vector<MediaAsset>{});
    }

    // The activation's runs (the disk check and folder following) to their end.
    static void activate(EditorModel& editor) {
        editor.applicationDidBecomeActive();
        runUntil([&] { return editor.tasks().running() == 0 && editor.importCount() == 0; }, 60000);
    }

    // One commit adding a video clip of the asset at 0 on V1.
    static void addClipOf(EditorModel& editor, const MediaAsset& asset, double length) {
        editor.commit([&](Project& p) { p.clips.push_back(clipOn(p.videoTracks[0].id, 0, length, asset.id)); });
    }
    // The length of the first clip of the asset; -1 when none uses it.
    static double clipLength(const EditorModel& editor, const Uuid& asset) {
        const Clip* clip = editor.project().clips.find([&](const Clip& c) { return c.assetID == asset; });
        return clip ? clip->duration : -1;
    }

    static const MediaAsset* assetNamed(const EditorModel& editor, const std::string& name) {
        return editor.project().assets.find([&](const MediaAsset& a) { return a.name == name; });
    }

    static inline MediaFixtures* fixtures = nullptr;
    std::optional<ScopedEnv> xdgData;
    bool mouseHeld = false;
};

}  // namespace lumivane::testsupport
