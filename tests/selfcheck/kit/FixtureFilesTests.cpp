// Fixture files, awaited imports and the wait for imports: a refused copy is silent, the wait counts its
// pauses (none are really slept here), and imports wait on their completion.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "editor/EditorModel.h"
#include "editor/PromisedMedia.h"
#include "platform/TempFolder.h"
#include "platform/files/AppPaths.h"
#include "selfcheck/kit/FixtureFiles.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;
using namespace std::chrono_literals;

// Checks the helpers that put fixture files in place and wait for the editor's imports. The copy
// test works on real files in temporary folders, writing text, copying it and reading it back. The
// waiting test needs no media: it sets the editor's import count by hand and passes in a sleeper
// that adds up the requested pauses instead of sleeping. The last tests run real imports of a
// generated clip and look at the returned assets, the project and the library selection.
std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that could not be opened leaves the stream at its end at once, so it reads as an
    // empty string and no exception is thrown.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a copy reads it.
void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(FixtureFiles, CopiesWithoutReplacingAndRefusalsAreSilent) {
    TempFolder from, to;
    write(from.path() / "a.txt", "new");
    write(to.path() / "kept.txt", "old");

    copyFixtureFile("a.txt", "copy.txt", from.path(), to.path());
    EXPECT_EQ(contents(to.path() / "copy.txt"), "new");
    copyFixtureFile("a.txt", "kept.txt", from.path(), to.path());
    EXPECT_EQ(contents(to.path() / "kept.txt"), "old") << "an existing destination stays as it was";
    // The source does not exist here, so the call has to return normally: an exception would fail
    // the test before the check below.
    copyFixtureFile("missing.txt", "none.txt", from.path(), to.path());
    EXPECT_FALSE(fs::exists(to.path() / "none.txt"));
    copyFixtureFile("a.txt", "b.txt", from.path(), to.path() / "no such folder");
    EXPECT_FALSE(fs::exists(to.path() / "no such folder"));
}

// The pauses are counted, and a pretend clock ends the import after 0.35 s of them.
struct CountedPauses {
    EditorModel& model;
    // The maximum means the import never ends, because the summed pauses cannot reach it.
    std::chrono::milliseconds importEndsAfter = std::chrono::milliseconds::max();
    std::chrono::milliseconds slept{0};
    int pauses = 0;

    ImportSleeper sleeper() {
        // The lambda holds a pointer to this struct, so the struct has to outlive every call of
        // the sleeper.
        return [this](std::chrono::milliseconds pause) {
            ++pauses;
            slept += pause;
            // With an end at 350 ms, the sums 100, 200 and 300 leave the import running; the
            // fourth pause makes 400 and sets the count to 0.
            if (slept >= importEndsAfter) model.setImportCount(0);
        };
    }
};

TEST(FixtureFiles, WaitForImportsPausesOnlyWhileAnImportRuns) {
    auto editor = makeSelfTestEditor();
    struct Case {
        int running;
        std::chrono::milliseconds endsAfter;
        int pauses;
    };
    const Case cases[] = {
        {0, std::chrono::milliseconds::max(), 0},    // nothing running: no pause at all
        {1, 350ms, 4},                               // 0.1 s pauses until it ends: 0.4 s
        {1, std::chrono::milliseconds::max(), 100},  // never ends: every one of the 100 checks pauses
    };
    for (const Case& c : cases) {
        editor->setImportCount(c.running);
        // Only the first two members are given, so the sum and the pause count start from 0 again
        // in each case.
        CountedPauses counted{*editor, c.endsAfter};
        waitForImports(*editor, counted.sleeper());
        EXPECT_EQ(counted.pauses, c.pauses) << "an import ending after " << c.endsAfter.count() << " ms";
    }
    // The last case leaves one import counted as running, so the count is put back.
    editor->setImportCount(0);
}

TEST(FixtureFiles, ClearingTheOverrideBringsBackFromPhotos) {
    TempFolder test;
    // The override is reached through a reference and outlives this call, which is why it has its
    // own clearing function.
    receivedMediaFolderOverride() = test.path();
    ASSERT_EQ(receivedMediaFolder(), test.path());
    clearReceivedMediaFolderOverride();
    EXPECT_EQ(receivedMediaFolder(), AppPaths::applicationSupportSubfolderPath("From Photos"));
}

class FixtureImports : public MediaFixtureSuite {};

TEST_F(FixtureImports, AnEmptyListGivesNothingAtOnce) {
    auto editor = makeSelfTestEditor();
    // With a limit of one hour, waiting for a completion that never comes would show up as a
    // hanging test.
    EXPECT_TRUE(importFilesAndWait(*editor, {}, 1h).empty());
    EXPECT_EQ(editor->importCount(), 0) << "no import was started";
}

TEST_F(FixtureImports, OneClipGivesOneAssetAndRevealOnlyWhenAsked) {
    const fs::path clip = fixtures->get("e_clip.mp4", joined(videoInput("testsrc2", 160, 90, 30, 1), h264Options()));
    auto shown = makeSelfTestEditor();
    const auto added = importOneFileAndWait(*shown, clip);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].name, "e_clip");
    EXPECT_EQ(shown->project().assets.size(), 1u);
    EXPECT_EQ(shown->importCount(), 0);
    EXPECT_TRUE(shown->mediaSelection().count(added[0].id)) << "the library shows what came in";

    auto agent = makeSelfTestEditor();
    const auto quiet = importEClipWithoutReveal(*agent, clip);
    ASSERT_EQ(quiet.size(), 1u);
    EXPECT_TRUE(agent->mediaSelection().empty()) << "an agent's import leaves the library alone";

    // Two paths go in and one asset comes out, so the result can be shorter than the list and its
    // positions need not match the input's.
    const auto both = importFilesAndWait(*makeSelfTestEditor(), {clip, fixtures->folder().path() / "absent.mp4"});
    EXPECT_EQ(both.size(), 1u) << "a file that gives no asset adds nothing";
}

}  // namespace
}  // namespace lumivane
