// The application delegate: documents that arrive before and after the editor is attached, the tool
// server's start, the quit check and the autosave on the way out.
#include <signal.h>

#include "app/AppDelegate.h"
#include "app/TerminationSignals.h"
#include "editor/EditorTestSupport.h"
#include "editor/launch/LaunchHooks.h"
#include "editor/launch/LaunchRoutine.h"
#include "platform/files/ProjectFile.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

class AppDelegateTest : public EditorTest {
protected:
    // Writes a project into the test's home folder and returns its path. The check is an EXPECT
    // because an ASSERT returns without a value and cannot be used in a function that returns one.
    fs::path saved(const Project& project, const std::string& name) {
        const fs::path file = home / name;
        EXPECT_TRUE(writeProjectFile(file, project, SavedDocument::Style::document).ok());
        return file;
    }
};

TEST_F(AppDelegateTest, DocumentsOfTheLaunchOpenInOrderAtAttachAndTheSessionIsNotRestored) {
    MediaFixtures media;
    const fs::path tone = media.get("tone.wav", joined(sineInput(48000, 0.5), Arguments{"-c:a", "pcm_s16le"}));
    const fs::path document = saved(projectWithClip(6), "Opened.lumi");
    // The last session was an untitled project kept in the recovery file.
    ASSERT_TRUE(writeProjectFile(EditorModel::recoveryURL(), projectWithClip(2), SavedDocument::Style::compact).ok());
    // Together with the recovery file this describes a session that could be restored, so its
    // absence at the end means something.
    prefs->set("lastSession", "untitled");

    AppDelegate delegate(*prefs);
    // No editor is attached yet, so both paths wait in the pending list in the order given.
    delegate.accept({document, tone});
    EXPECT_TRUE(delegate.openedAtLaunch());
    EXPECT_EQ(delegate.pending(), (std::vector<fs::path>{document, tone}));

    auto hooks = std::make_shared<LaunchHooks>();
    // The hooks hold the delegate by reference; it is declared before the editor and so outlives
    // it.
    hooks->launching = [&] { return delegate.launching(); };
    EditorSetup setup;
    setup.launch = hooks;
    setup.openedAtLaunch = [&] { return delegate.openedAtLaunch(); };
    // The same two paths are also given as program arguments, yet the final counts show that each
    // is taken in only once.
    auto editor = makeEditor({"lumivane", document.string(), tone.string()}, std::move(setup));
    // Lets the event loop run for a while, so that a document opened too early would show up in
    // the next check.
    runFor(30);
    EXPECT_TRUE(editor->project().clips.empty());  // nothing until the editor is attached

    // Attaching empties the queue within the call: the document is already the editor's file
    // before the launch is finished.
    delegate.setModel(editor.get());
    EXPECT_TRUE(delegate.pending().empty());
    EXPECT_EQ(editor->fileURL(), document);
    delegate.finishLaunching();
    // The sound is imported in the background, so the test waits for both the launch routine and
    // the import count before it looks at the project.
    ASSERT_TRUE(runUntil([&] { return editor->launchRoutine()->finished() && editor->importCount() == 0; }, 60000));
    // The document, then the sound imported into it; the recovered session stayed away.
    EXPECT_EQ(editor->fileURL(), document);
    // The sound adds an asset but no clip, so the document's single clip is still the only one.
    EXPECT_EQ(editor->project().clips.size(), 1u);
    ASSERT_EQ(editor->project().assets.size(), 1u);
    EXPECT_EQ(editor->project().assets[0].path, tone.string());
}

TEST_F(AppDelegateTest, ADocumentAfterTheLaunchOpensAtOnceAndWaitsWithoutAnEditor) {
    AppDelegate delegate(*prefs);
    // The launch is over before any document arrives, which is why openedAtLaunch stays false
    // below.
    delegate.finishLaunching();
    const fs::path first = saved(projectWithClip(3), "First.lumi");
    const fs::path second = saved(projectWithClip(5), "Second.lumi");

    auto editor = makeEditor();
    delegate.setModel(editor.get());
    delegate.accept({first});
    EXPECT_FALSE(delegate.openedAtLaunch());
    EXPECT_EQ(editor->fileURL(), first);

    // The editor goes away: documents wait again, none is dropped.
    editor.reset();
    delegate.accept({second});
    // The delegate outlives the editor it was given and must notice that it is gone; the path then
    // waits until the next setModel opens it.
    EXPECT_EQ(delegate.pending(), std::vector<fs::path>{second});
    auto next = makeEditor();
    delegate.setModel(next.get());
    EXPECT_EQ(next->fileURL(), second);
}

TEST_F(AppDelegateTest, TheToolServerListensOnlyWhenAgentsAreNotSwitchedOff) {
    // A missing preference is its own case, distinct from true, and is expected to behave like it.
    struct Case {
        const char* name;
        std::optional<bool> agentsEnabled;
        std::vector<int> listened;
    };
    const Case cases[] = {{"absent", std::nullopt, {47920}}, {"on", true, {47920}}, {"off", false, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases share one preferences object, so the "absent" case has to remove the key
        // and not just skip setting it.
        if (c.agentsEnabled)
            prefs->set("agentsEnabled", *c.agentsEnabled);
        else
            prefs->remove("agentsEnabled");
        int attached = 0;
        std::vector<int> listened;
        // The two callbacks stand in for attaching the tools to the editor and for listening; here
        // they only count and record.
        AppDelegate delegate(*prefs, {[&](EditorModel&) { ++attached; }, [&](int port) { listened.push_back(port); }});
        auto editor = makeEditor();
        delegate.setModel(editor.get());
        // The editor is attached to the tools in every case, even with agents off; only the
        // listening depends on the preference.
        EXPECT_EQ(attached, 1);
        EXPECT_EQ(listened, c.listened);
    }
}

TEST_F(AppDelegateTest, QuittingWithAutosaveOnSavesWithoutAsking) {
    const fs::path file = saved(projectWithClip(4), "Doc.lumi");
    auto editor = makeEditor();
    editor->open(file);
    // The commit makes the document dirty, so there is something to save on quitting.
    editor->commit([](Project& p) { p.inPoint = 1; });
    AppDelegate delegate(*prefs);
    delegate.setModel(editor.get());
    EXPECT_TRUE(delegate.shouldTerminate());
    EXPECT_FALSE(editor->isDirty());
    // Reads the file back from disk: a cleared dirty flag alone would not prove that the change
    // was written.
    EXPECT_EQ(readProjectFile(file).value().inPoint, 1.0);
    EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(AppDelegateTest, QuittingWithAutosaveOffAsksAndCancelKeepsTheProgramRunning) {
    prefs->set("autosave", false);
    auto editor = makeEditor();
    // Loaded without a file URL, so the alert below calls the document "Untitled".
    editor->load(projectWithClip(4), std::nullopt, false);
    editor->commit([](Project& p) { p.inPoint = 1; });
    AppDelegate delegate(*prefs);
    EXPECT_TRUE(delegate.shouldTerminate());  // no editor attached: nothing to ask
    delegate.setModel(editor.get());
    // The answer is queued before the call, because shouldTerminate asks and returns in one go.
    dialogs->responses = {LumivaneAlert::secondButtonReturn};  // Cancel
    EXPECT_FALSE(delegate.shouldTerminate());
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Save changes to \u201CUntitled\u201D?");
    // Cancelling neither saves nor discards the change.
    EXPECT_TRUE(editor->isDirty());
}

TEST_F(AppDelegateTest, SigtermWritesTheRecoveryFileAndQuitsUnasked) {
    prefs->set("autosave", false);
    auto editor = makeEditor();
    editor->load(projectWithClip(4), std::nullopt, false);
    editor->commit([](Project& p) { p.inPoint = 1; });
    AppDelegate delegate(*prefs);
    delegate.setModel(editor.get());
    std::vector<int> received;
    // The handler calls willTerminate directly and skips shouldTerminate, which is why no alert
    // appears although autosave is off and the document is dirty.
    TerminationSignals termination([&](int number) {
        received.push_back(number);
        delegate.willTerminate();
    });
    // Must hold before the signal is raised, since the default action of SIGTERM would end the
    // test program.
    ASSERT_TRUE(termination.installed());
    // The file must be absent now, or finding it afterwards would prove nothing.
    ASSERT_FALSE(fs::exists(EditorModel::recoveryURL()));
    ::raise(SIGTERM);
    // The number reaches the handler by way of the event loop, so the test runs the loop until it
    // arrives.
    ASSERT_TRUE(runUntil([&] { return !received.empty(); }));
    EXPECT_EQ(received, std::vector<int>{SIGTERM});
    EXPECT_TRUE(fs::exists(EditorModel::recoveryURL()));
    EXPECT_EQ(readProjectFile(EditorModel::recoveryURL()).value().inPoint, 1.0);
    EXPECT_TRUE(dialogs->alerts.empty());
}

}  // namespace
}  // namespace lumivane::testsupport
