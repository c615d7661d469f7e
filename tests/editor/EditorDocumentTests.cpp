// The document life cycle: save and open with relative paths, autosave and recovery, the close check,
// recent documents and the error texts.
//
// Failing writes are made with a target whose parent folder is a regular file (the tests run as root,
// so permissions would not stop them).
#include <QImage>

#include <cerrno>
#include <chrono>
#include <functional>

#include <nlohmann/json.hpp>

#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "platform/FullDisk.h"
#include "platform/files/ProjectFile.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

// Sets up documents in a home folder of the test and moves wallSeconds forward by hand, so the
// autosave delays pass without waiting. A second editor made in the same test sees the same files
// and preferences, which is how a restart is played.
class EditorDocumentTest : public EditorTest {
protected:
    // One fixed place for the work of untitled and named documents alike; the preference
    // "recoveryFor" tells which named document the file belongs to, and is absent for untitled
    // work.
    fs::path recoveryFile() const { return home / "data/Recovery/Untitled.lumi"; }

    // An untitled editor whose project changed (a commit) more than 2 s ago.
    std::unique_ptr<EditorModel> editedEditor(const Project& project, std::vector<std::string> arguments = {"lumivane"}) {
        auto editor = makeEditor(std::move(arguments));
        editor->load(project, std::nullopt, false);
        // Loading alone leaves nothing to save; this commit makes the project dirty and starts the
        // autosave delay, and 2.5 s is past the 2 s limit.
        editor->commit([](Project& p) { p.fps = 25; });
        wallSeconds += 2.5;
        return editor;
    }

    // A document saved at folder/Doc.lumi whose folder is then replaced by a regular file, so that
    // saving there fails; the editor holds one unsaved change made more than 2 s ago.
    std::unique_ptr<EditorModel> editorThatCannotSave(const fs::path& folder) {
        fs::create_directories(folder);
        auto editor = makeEditor();
        editor->load(projectWithClip(), std::nullopt, false);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't
        // be used in a function that returns an editor.
        EXPECT_TRUE(editor->saveTo(folder / "Doc.lumi").ok());
        // The order matters: the document must have been saved once so that the editor has a file
        // to save to, and the folder must be gone before a regular file can take its name. Saving
        // to folder/Doc.lumi then fails with "Not a directory".
        fs::remove_all(folder);
        putFile(folder, "not a folder");
        editor->commit([](Project& p) { p.clips.edit(0).gainDB = -3; });
        wallSeconds += 2.5;
        return editor;
    }
};

TEST_F(EditorDocumentTest, SaveStoresRelativePathsAndAMovedFolderStillOpens) {
    fs::create_directories(home / "Films/Shots");
    putFile(home / "Films/Shots/a.mov", "media");
    Project p = projectWithClip();
    p.assets.push_back(assetAt((home / "Films/Shots/a.mov").string()));
    auto editor = makeEditor();
    editor->load(p, std::nullopt, false);
    editor->commit([](Project& q) { q.clips.edit(0).gainDB = -1; });

    const fs::path document = home / "Films/Trip.lumi";
    ASSERT_TRUE(editor->saveTo(document).ok());
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(editor->fileURL(), document);
    // Saving must not write the relative path back into the open project, which goes on using the
    // absolute one.
    EXPECT_FALSE(editor->project().assets[0].relativePath);  // only the file gets them
    EXPECT_EQ(prefs->stringValue("lastSession"), document.string());
    const auto stored = nlohmann::json::parse(contentsOf(document));
    EXPECT_EQ(stored["version"], 1);
    // Relative to the document's own folder: Films/Shots/a.mov seen from Films is Shots/a.mov.
    EXPECT_EQ(stored["project"]["assets"][0]["relativePath"], "Shots/a.mov");
    EXPECT_NE(contentsOf(document).find("\n  "), std::string::npos);  // pretty-printed

    fs::create_directories(home / "Moved");
    // The whole folder moves, so the absolute path stored in the file no longer exists and the
    // media can only be found through the relative one.
    fs::rename(home / "Films", home / "Moved/Films");
    auto reopened = makeEditor();
    reopened->open(home / "Moved/Films/Trip.lumi");
    EXPECT_EQ(reopened->project().assets[0].path, (home / "Moved/Films/Shots/a.mov").string());
    EXPECT_EQ(reopened->project().clips[0].gainDB, -1);
    EXPECT_EQ(reopened->fileURL(), home / "Moved/Films/Trip.lumi");
    EXPECT_FALSE(reopened->isDirty());
    EXPECT_EQ(reopened->recentProjects().front(), home / "Moved/Films/Trip.lumi");
}

TEST_F(EditorDocumentTest, UntitledWorkGoesToTheRecoveryFileAndComesBackAtLaunch) {
    Project withAsset;
    withAsset.assets.push_back(assetAt("/media/a.mov"));
    // One project has a clip and no media, the other media and no clip: either is enough to be
    // worth keeping.
    for (const Project& project : {projectWithClip(), withAsset}) {
        std::error_code ignored;
        // Clears what the round before left. With the error_code overload a failure here doesn't
        // throw.
        fs::remove(recoveryFile(), ignored);
        auto editor = makeEditor();
        editor->load(project, std::nullopt, false);
        editor->commit([](Project& p) { p.fps = 25; });

        wallSeconds += 2.0;  // not yet: more than 2 s must have passed
        editor->autosaveTick();
        EXPECT_FALSE(fs::exists(recoveryFile()));
        wallSeconds += 0.01;
        editor->autosaveTick();
        ASSERT_TRUE(fs::exists(recoveryFile()));
        EXPECT_EQ(contentsOf(recoveryFile()).find('\n'), std::string::npos);  // compact
        EXPECT_EQ(prefs->stringValue("lastSession"), "untitled");
        EXPECT_FALSE(prefs->contains("recoveryFor"));
        // Writing the recovery file is not a save: the work has no document yet, so it still
        // counts as unsaved.
        EXPECT_TRUE(editor->isDirty());

        // Nothing changed since: the file is not written again.
        fs::remove(recoveryFile());
        wallSeconds += 1;
        editor->autosaveTick();
        EXPECT_FALSE(fs::exists(recoveryFile()));
        editor->autosave();
        EXPECT_FALSE(fs::exists(recoveryFile()));

        // 24 differs from the 25 set before, so there is something new to write and the delay
        // starts again.
        editor->commit([](Project& p) { p.fps = 24; });
        wallSeconds += 3;
        editor->autosaveTick();
        ASSERT_TRUE(fs::exists(recoveryFile()));

        auto restarted = makeEditor();
        // Finds the work through the "untitled" session preference. It comes back as unsaved work
        // without a file, just as it was left.
        restarted->restoreLastSession();
        EXPECT_EQ(restarted->project(), editor->project());
        EXPECT_TRUE(restarted->isDirty());
        EXPECT_FALSE(restarted->fileURL());
    }
}

TEST_F(EditorDocumentTest, AnEmptyUntitledProjectLeavesNoRecoveryBehind) {
    auto editor = editedEditor(projectWithClip());
    editor->autosaveTick();
    ASSERT_TRUE(fs::exists(recoveryFile()));
    // The project has no media either, so without its clip it is empty. The next tick then removes
    // the file and the session entry instead of writing an empty project.
    editor->commit([](Project& p) { p.clips.clear(); });
    wallSeconds += 3;
    editor->autosaveTick();
    EXPECT_FALSE(fs::exists(recoveryFile()));
    EXPECT_FALSE(prefs->contains("lastSession"));
}

TEST_F(EditorDocumentTest, NoAutosaveDuringAGesture) {
    auto editor = editedEditor(projectWithClip());
    // No endLiveEdit follows, so the gesture is still open at the tick. The earlier commit is 5.5
    // s old by then and would otherwise be due.
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -2; });
    wallSeconds += 3;
    editor->autosaveTick();
    EXPECT_FALSE(fs::exists(recoveryFile()));
}

TEST_F(EditorDocumentTest, AFailedAutosaveKeepsTheWorkReportsOnceAndBacksOff) {
    const fs::path folder = home / "Docs";
    auto editor = editorThatCannotSave(folder);
    const std::string document = (folder / "Doc.lumi").string();

    editor->autosaveTick();
    EXPECT_TRUE(editor->isDirty());
    EXPECT_EQ(editor->fileURL(), folder / "Doc.lumi");
    EXPECT_EQ(editor->importError(), "Couldn't save to Doc.lumi: Not a directory.");
    // The change the document couldn't take has gone to the recovery file, with "recoveryFor"
    // naming the document it belongs to. The session still points at the document, so a restart
    // opens that one.
    auto recovered = readProjectFile(recoveryFile());
    ASSERT_TRUE(recovered.ok());
    EXPECT_EQ(*recovered, editor->project());
    EXPECT_EQ(prefs->stringValue("recoveryFor"), document);
    EXPECT_EQ(prefs->stringValue("lastSession"), document);

    // Further failures are not reported again; the retries space out (4 s, then 8 s).
    editor->setImportError(std::nullopt);
    wallSeconds += 5;
    editor->autosaveTick();  // retried and failed again
    EXPECT_FALSE(editor->importError());
    // The obstacle is a regular file, so remove is enough; with a real folder in its place the
    // next attempt can succeed.
    fs::remove(folder);
    fs::create_directories(folder);
    // Counted from the first failure, the second attempt came at 5 s and the next is due 8 s after
    // it, at 13 s. This tick is at 10 s and does nothing though the folder is back; the one at 14
    // s saves.
    wallSeconds += 5;
    editor->autosaveTick();  // within the 8 s: no attempt
    EXPECT_TRUE(editor->isDirty());
    wallSeconds += 4;
    editor->autosaveTick();
    EXPECT_FALSE(editor->isDirty());
    EXPECT_FALSE(editor->importError());
    // Once the document holds the change, the copy kept aside and its preference have no more use
    // and go.
    EXPECT_FALSE(fs::exists(recoveryFile()));
    EXPECT_FALSE(prefs->contains("recoveryFor"));
    EXPECT_EQ(readProjectFile(folder / "Doc.lumi").value().clips[0].gainDB, -3);
}

TEST_F(EditorDocumentTest, ChangesKeptInTheRecoveryFileComeBackWhenTheDocumentIsOpenedByAnyRoute) {
    const fs::path document = home / "Docs" / "Doc.lumi";
    fs::create_directories(document.parent_path());
    ASSERT_TRUE(writeProjectFile(document, projectWithClip(), SavedDocument::Style::document).ok());
    {
        // The disk is full: the autosave can't save in place, says why, and keeps the change aside.
        auto editor = makeEditor();
        editor->open(document);
        editor->commit([](Project& p) { p.clips.edit(0).gainDB = -3; });
        wallSeconds += 2.5;
        // Local to this block, like the editor, so the openings below no longer run under it.
        FullDisk full(document);
        editor->autosaveTick();
        EXPECT_EQ(editor->importError(), "Couldn't save to Doc.lumi: No space left on device.");
        ASSERT_TRUE(fs::exists(recoveryFile()));
        // This entry ties the kept change to the document; the openings below rely on it to bring
        // the change back.
        EXPECT_EQ(prefs->stringValue("recoveryFor"), document.string());
    }  // killed: no quit, no save
    const fs::path halfSave = document.parent_path() / ".Doc.lumi.k1Ll3d.lumivane-tmp";  // what the killed save left
    putFile(halfSave, "half a save");
    // Set back five minutes, so the file looks like the rest of an earlier run and not like a save
    // in progress.
    fs::last_write_time(halfSave, fs::file_time_type::clock::now() - std::chrono::minutes(5));

    struct Route {
        const char* name;
        std::function<void(EditorModel&)> open;
    };
    // The routes differ in how they reach the document, but the same checks follow for each: the
    // recovered change is there, counts as unsaved, and the half save is gone.
    const std::vector<Route> routes{
        {"by path", [&](EditorModel& e) { e.openFiles({document}); }},
        {"open panel", [&](EditorModel& e) { dialogs->openAnswer = document; e.showOpenPanel(); }},
        {"open recent", [&](EditorModel& e) { e.openRecent(document); }},
        {"open", [&](EditorModel& e) { e.open(document); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto reopened = makeEditor();
        route.open(*reopened);
        EXPECT_EQ(reopened->fileURL(), document);
        ASSERT_EQ(reopened->project().clips.size(), 1u);
        EXPECT_EQ(reopened->project().clips[0].gainDB, -3);
        EXPECT_TRUE(reopened->isDirty());
        // Opening reads the recovery file without using it up. Until the document itself holds the
        // change, this is the only copy, and the next route needs it as well.
        EXPECT_TRUE(fs::exists(recoveryFile()));
        EXPECT_FALSE(fs::exists(halfSave));
    }

    // Space again: the first autosave saves the recovered change, and only then the recovery file goes.
    auto reopened = makeEditor();
    reopened->openFiles({document});
    // The recovered change counts as unsaved from the moment of opening, so no further edit is
    // needed for an autosave to be due.
    wallSeconds += 3;
    reopened->autosaveTick();
    EXPECT_FALSE(reopened->isDirty());
    EXPECT_EQ(readProjectFile(document).value().clips[0].gainDB, -3);
    EXPECT_FALSE(fs::exists(recoveryFile()));
}

// Hidden files of the person's own beside the document, however old and whatever their name looks like,
// are theirs: opening the document, saving it and autosaving it leave them.
TEST_F(EditorDocumentTest, APersonsHiddenFilesBesideTheDocumentOutliveOpensAndSaves) {
    const fs::path document = home / "Films" / "Film.lumi";
    fs::create_directories(document.parent_path());
    ASSERT_TRUE(writeProjectFile(document, projectWithClip(), SavedDocument::Style::document).ok());
    // Both begin like a temporary file of a save, and the second even has six characters after the
    // name, but neither ends in ".lumivane-tmp".
    const std::vector<fs::path> own{document.parent_path() / ".Film.lumi.backup",
                                    document.parent_path() / ".Film.lumi.abc123"};
    for (const fs::path& file : own) {
        putFile(file, "mine");
        // A day old, so that age alone can't be what keeps them.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    auto editor = makeEditor();
    editor->open(document);
    editor->commit([](Project& p) { p.clips.edit(0).gainDB = -2; });
    // An explicit save and, further down, an autosave, so both ways of writing the document are
    // covered besides the opening.
    editor->save();
    editor->commit([](Project& p) { p.clips.edit(0).gainDB = -4; });
    wallSeconds += 3;
    editor->autosaveTick();
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(readProjectFile(document).value().clips[0].gainDB, -4);
    for (const fs::path& file : own) EXPECT_EQ(contentsOf(file), "mine") << file;
}

// What an export of a killed run left in the folders this project exports to (its export folder, the
// document's own) goes when the project is opened; files that only look alike stay.
TEST_F(EditorDocumentTest, OpeningADocumentRemovesWhatKilledExportsLeftWhereItExports) {
    const fs::path document = home / "Docs" / "Doc.lumi", films = home / "Films";
    fs::create_directories(document.parent_path());
    fs::create_directories(films);
    Project project = projectWithClip();
    // Differs from the document's folder, so there are two places to look in.
    project.exportDir = films.string();
    ASSERT_TRUE(writeProjectFile(document, project, SavedDocument::Style::document).ok());
    // The form to remove is a leading dot, the export's name and the ending ".lumivane-part", one
    // in each of the two folders.
    const std::vector<fs::path> leftovers{films / ".Doc.mp4.lumivane-part", document.parent_path() / ".Doc.wav.lumivane-part"};
    // In turn: no leading dot, something after the ending, and the right name in a folder the
    // project doesn't export to.
    const std::vector<fs::path> kept{films / "Doc.mp4.lumivane-part", films / ".Doc.mp4.lumivane-part.keep",
                                     home / ".Doc.mp4.lumivane-part"};
    for (const auto& files : {leftovers, kept})
        for (const fs::path& file : files) {
            putFile(file, "half a film");
            fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(5));
        }

    auto editor = makeEditor();
    editor->open(document);
    ASSERT_EQ(editor->fileURL(), document);
    // The folders are read on a worker, in one of the opening's tasks.
    ASSERT_TRUE(runUntil([&] { return editor->tasks().running() == 0; }));
    for (const fs::path& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

TEST_F(EditorDocumentTest, ARecoveryOlderThanTheDocumentOrOfAnotherDocumentIsLeftAlone) {
    const fs::path document = home / "Doc.lumi", other = home / "Other.lumi";
    ASSERT_TRUE(writeProjectFile(document, projectWithClip(), SavedDocument::Style::document).ok());
    ASSERT_TRUE(writeProjectFile(other, projectWithClip(), SavedDocument::Style::document).ok());
    Project changed = projectWithClip();
    changed.clips.edit(0).gainDB = -6;
    // No editor has written a recovery yet, so its folder is made here.
    fs::create_directories(recoveryFile().parent_path());
    ASSERT_TRUE(writeProjectFile(recoveryFile(), changed, SavedDocument::Style::compact).ok());
    // Gives the recovery file an owner. Without this entry it would stand for untitled work.
    prefs->set("recoveryFor", document.string());

    // Another document opens and saves as it is; the recovery file stays for its own document.
    auto editor = makeEditor();
    editor->open(other);
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(editor->project().clips[0].gainDB, projectWithClip().clips[0].gainDB);
    editor->commit([](Project& p) { p.fps = 25; });
    // A successful save clears the recovery of the document it saved; here the entry names another
    // document, so the file and the entry stay.
    ASSERT_TRUE(editor->saveTo(other).ok());
    EXPECT_TRUE(fs::exists(recoveryFile()));
    EXPECT_EQ(prefs->stringValue("recoveryFor"), document.string());

    // The document was written after the recovery (elsewhere): its own content opens, nothing is lost.
    fs::last_write_time(recoveryFile(), fs::last_write_time(document) - std::chrono::seconds(30));
    editor->open(document);
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(editor->project().clips[0].gainDB, projectWithClip().clips[0].gainDB);
    EXPECT_TRUE(fs::exists(recoveryFile()));
}

TEST_F(EditorDocumentTest, ClosingWithAutosaveSavesOrAsks) {
    fs::create_directories(home / "Docs");
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    ASSERT_TRUE(editor->saveTo(home / "Docs/Doc.lumi").ok());
    // For a document with a file, an empty project is a change like any other and is written,
    // unlike untitled work without clips.
    editor->commit([](Project& p) { p.clips.clear(); });  // no clips left: still saved first
    // The argument tells whether the whole program is quitting. With autosave on and a file to
    // save to, the save happens without a question.
    EXPECT_TRUE(editor->canClose(false));
    EXPECT_FALSE(editor->isDirty());
    EXPECT_TRUE(readProjectFile(home / "Docs/Doc.lumi").value().clips.empty());
    EXPECT_TRUE(dialogs->alerts.empty());

    // When the save fails the person is asked, quitting or not.
    auto failing = editorThatCannotSave(home / "Broken");
    for (bool quitting : {false, true}) {
        // One answer for the one question this round asks; the answers stand for the buttons in
        // their order: Save, Cancel, Don't Save.
        dialogs->responses = {LumivaneAlert::secondButtonReturn};  // Cancel
        EXPECT_FALSE(failing->canClose(quitting));
        EXPECT_TRUE(failing->isDirty());
    }
    ASSERT_EQ(dialogs->alerts.size(), 2u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Save changes to \u201CDoc\u201D?");
    // Choosing Save isn't enough to close: the folder is still a regular file, the save fails, and
    // the document stays open with its changes.
    dialogs->responses = {LumivaneAlert::firstButtonReturn};  // Save: fails again
    EXPECT_FALSE(failing->canClose(false));
    dialogs->responses = {LumivaneAlert::thirdButtonReturn};  // Don't Save
    // Giving the changes up lets the close go ahead, and the copy in the recovery file goes with
    // them.
    EXPECT_TRUE(failing->canClose(true));
    EXPECT_FALSE(failing->isDirty());
    EXPECT_FALSE(fs::exists(recoveryFile()));
}

TEST_F(EditorDocumentTest, QuittingAnUntitledDocumentKeepsItInTheRecoveryFile) {
    auto editor = editedEditor(projectWithClip());
    // Quitting keeps untitled work for the next launch, so nothing is lost and nobody is asked.
    // Closing with false doesn't keep it and asks, as the next test shows.
    EXPECT_TRUE(editor->canClose(true));
    EXPECT_TRUE(fs::exists(recoveryFile()));
    EXPECT_TRUE(dialogs->alerts.empty());

    // The recovery folder can't be made: the person is asked.
    fs::remove_all(home / "data/Recovery");
    // A regular file in place of the folder, so the recovery can't be written.
    putFile(home / "data/Recovery", "");
    // A new change is needed: the state before it had already been kept by the first canClose.
    editor->commit([](Project& p) { p.fps = 50; });
    dialogs->responses = {LumivaneAlert::secondButtonReturn};
    EXPECT_FALSE(editor->canClose(true));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Save changes to \u201CUntitled\u201D?");
}

TEST_F(EditorDocumentTest, TheCloseQuestionsAndTheirAnswers) {
    // Autosave on, untitled with clips: the Discard question.
    auto editor = editedEditor(projectWithClip());
    dialogs->responses = {LumivaneAlert::secondButtonReturn};
    EXPECT_FALSE(editor->canClose(false));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    const LumivaneAlert& discard = dialogs->alerts[0];
    EXPECT_EQ(discard.messageText, "Discard unsaved changes?");
    EXPECT_EQ(discard.informativeText, "Your changes to \u201CUntitled\u201D will be lost.");
    ASSERT_EQ(discard.buttons.size(), 2u);
    EXPECT_EQ(discard.buttons[0].title, "Discard");
    EXPECT_EQ(discard.buttons[1].title, "Cancel");
    // Writes the recovery file first, so that its removal by Discard can be seen.
    editor->autosaveTick();
    ASSERT_TRUE(fs::exists(recoveryFile()));
    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    EXPECT_TRUE(editor->canClose(false));
    EXPECT_FALSE(editor->isDirty());
    EXPECT_FALSE(fs::exists(recoveryFile()));

    // Autosave on, untitled with media but no clips: no question.
    Project media;
    media.assets.push_back(assetAt("/media/a.mov"));
    // Media without clips counts as too little to ask about on closing, though it is enough for a
    // recovery file.
    EXPECT_TRUE(editedEditor(media)->canClose(false));
    // Still the two questions from above, the one cancelled and the one discarded.
    EXPECT_EQ(dialogs->alerts.size(), 2u);

    // Autosave off: the Save question, even for media without clips.
    prefs->set("autosave", false);
    auto off = editedEditor(media);
    // An empty answer stands for a cancelled save panel. Save was chosen but nothing was written,
    // so the document must not close, even when quitting.
    dialogs->saveAnswer.reset();
    dialogs->responses = {LumivaneAlert::firstButtonReturn};  // Save, then the panel is cancelled
    EXPECT_FALSE(off->canClose(true));
    const LumivaneAlert& question = dialogs->alerts.back();
    EXPECT_EQ(question.messageText, "Save changes to \u201CUntitled\u201D?");
    EXPECT_EQ(question.informativeText, "Your changes will be lost if you don't save them.");
    ASSERT_EQ(question.buttons.size(), 3u);
    EXPECT_EQ(question.buttons[0].title, "Save");
    EXPECT_EQ(question.buttons[1].title, "Cancel");
    EXPECT_EQ(question.buttons[2].title, "Don't Save");
    EXPECT_EQ(question.buttons[2].shortcut, "Ctrl+D");
    EXPECT_EQ(dialogs->saveSuggestions.back(), "Untitled.lumi");

    // With a place to save to, the same answer now saves, and the editor takes on that file.
    dialogs->saveAnswer = home / "Saved.lumi";
    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    EXPECT_TRUE(off->canClose(false));
    EXPECT_EQ(off->fileURL(), home / "Saved.lumi");
}

TEST_F(EditorDocumentTest, OpenFailuresLeaveTheDocumentAsItWas) {
    auto editor = editedEditor(projectWithClip());
    const Project before = editor->project();
    // Valid JSON, but not a project that can be read. The next two files don't exist at all, and
    // the recent list has a message of its own for that.
    putFile(home / "bad.lumi", "{\"project\": {}}");
    editor->open(home / "bad.lumi");
    EXPECT_EQ(editor->importError(), "Couldn't open bad.lumi.");
    editor->open(home / "missing.vantrix");
    EXPECT_EQ(editor->importError(), "Couldn't open missing.vantrix.");
    editor->openRecent(home / "Gone.lumi");
    EXPECT_EQ(editor->importError(), "\u201CGone.lumi\u201D can't be found. It may have been moved or deleted.");
    // A file has to be read in full before it replaces anything: the project, its unsaved state,
    // the session and the recent list are untouched by the three failures.
    EXPECT_EQ(editor->project(), before);
    EXPECT_TRUE(editor->isDirty());
    EXPECT_FALSE(prefs->contains("lastSession"));
    EXPECT_TRUE(editor->recentProjects().empty());
}

TEST_F(EditorDocumentTest, FrameSettingsOffTheMenusOpenThoseOutOfRangeDoNot) {
    Project odd = projectWithClip();
    // An odd width, a large height and a fractional rate: unusual but within range, so they must
    // come through unchanged.
    odd.width = 17;
    odd.height = 8192;
    odd.fps = 27.5;
    ASSERT_TRUE(writeProjectFile(home / "Odd.lumi", odd, SavedDocument::Style::document).ok());
    auto editor = makeEditor();
    editor->open(home / "Odd.lumi");
    EXPECT_FALSE(editor->importError());
    EXPECT_EQ(editor->project().width, 17);
    EXPECT_EQ(editor->project().height, 8192);
    EXPECT_EQ(editor->project().fps, 27.5);

    Project wrong = projectWithClip();
    wrong.width = -5;
    ASSERT_TRUE(writeProjectFile(home / "Wrong.lumi", wrong, SavedDocument::Style::document).ok());
    ::testing::internal::CaptureStderr();
    editor->open(home / "Wrong.lumi");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(editor->importError(), "Couldn't open Wrong.lumi.");
    // Still the width from Odd.lumi, so the refused file changed nothing. The log names the field
    // at fault, while the message to the person stays general.
    EXPECT_EQ(editor->project().width, 17);
    EXPECT_NE(log.find("project.width"), std::string::npos) << log;
}

// A small file nested far deeper than any stack allows, under a key the format doesn't know.
const std::string& deepDocument() {
    static const std::string text = [] {
        std::string text = *SavedDocument::write(projectWithClip(), SavedDocument::Style::compact);
        // The searched text is 12 characters long, so the insertion lands just inside the
        // project's opening brace, and the comma at the end leads on to the first real key. This
        // relies on the compact style, which puts no spaces there.
        text.insert(text.find("{\"project\":{") + 12,
                    "\"junk\":" + std::string(130000, '[') + std::string(130000, ']') + ",");
        return text;
    }();
    return text;
}
TEST_F(EditorDocumentTest, ADeeplyNestedFileIsRefusedNotACrash) {
    putFile(home / "Deep.lumi", deepDocument());
    EXPECT_GT(fs::file_size(home / "Deep.lumi"), 128000u);
    auto editor = editedEditor(projectWithClip());
    const Project before = editor->project();
    ::testing::internal::CaptureStderr();
    editor->open(home / "Deep.lumi");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(editor->importError(), "Couldn't open Deep.lumi.");
    // The person's unsaved work must survive the refusal; the log gives the path of the key that
    // was nested too deep.
    EXPECT_EQ(editor->project(), before);
    EXPECT_NE(log.find("project.junk"), std::string::npos) << log;
}

TEST_F(EditorDocumentTest, AnUnreadableRecoveryFileIsPutAsideAndTheLaunchGoesOn) {
    const fs::path aside = home / "data/Recovery/Untitled unreadable 2023-03-08 20.26.40.lumi";
    // First a recovery of untitled work, then one that belongs to a named document; neither may
    // stop the launch.
    for (bool untitled : {true, false}) {
        // Counted from the start of 2001 in UTC: 700000000 s are 8101 days and 20:26:40. The time
        // goes into the new name, with dots in place of the colons.
        wallSeconds = 700000000;  // 2023-03-08 20:26:40 UTC
        fs::remove_all(home / "data/Recovery");
        fs::create_directories(home / "data/Recovery");
        const fs::path document = home / "Doc.lumi";
        ASSERT_TRUE(writeProjectFile(document, projectWithClip(4), SavedDocument::Style::document).ok());
        prefs->set("lastSession", untitled ? "untitled" : document.string());
        if (!untitled) prefs->set("recoveryFor", document.string());
        putFile(recoveryFile(), deepDocument());
        putFile(aside, "an earlier one");  // a name already taken gets a number

        auto editor = makeEditor();
        ::testing::internal::CaptureStderr();
        editor->restoreLastSession();
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Moved out of the way, not deleted: the content stays available under the new name, and
        // later autosaves can't overwrite it.
        EXPECT_FALSE(fs::exists(recoveryFile()));
        const fs::path numbered = home / "data/Recovery/Untitled unreadable 2023-03-08 20.26.40 2.lumi";
        ASSERT_TRUE(fs::exists(numbered));
        // Compared with EXPECT_TRUE so that a failure doesn't print two texts of more than 260000
        // characters.
        EXPECT_TRUE(contentsOf(numbered) == deepDocument());
        EXPECT_EQ(contentsOf(aside), "an earlier one");
        EXPECT_NE(log.find(numbered.string()), std::string::npos) << log;
        EXPECT_NE(log.find("project.junk"), std::string::npos) << log;
        // Start-up went on: the session's document (or an empty project) and no unsaved changes.
        EXPECT_FALSE(editor->isDirty());
        EXPECT_EQ(editor->fileURL(), untitled ? std::nullopt : std::optional<fs::path>(document));
        EXPECT_EQ(editor->project().clips.size(), untitled ? 0u : 1u);

        // The next autosave writes a good recovery file again.
        editor->commit([](Project& p) { p.clips.push_back(clipOn(p.videoTracks[0].id, 20, 1)); });
        wallSeconds += 3;
        editor->autosaveTick();
        // A named document is saved in place, so just the untitled round writes a recovery file.
        if (untitled) {
            EXPECT_TRUE(readProjectFile(recoveryFile()).ok());
        }
    }
}

TEST_F(EditorDocumentTest, SaveAsJoinsTheRecentListOnlyWhenItSaved) {
    auto editor = editedEditor(projectWithClip());
    editor->saveAs();  // cancelled
    EXPECT_FALSE(editor->fileURL());

    putFile(home / "file", "");
    // Its parent is a regular file, so the save fails, and the panel's choice must become neither
    // the editor's file nor a recent document.
    dialogs->saveAnswer = home / "file/Cut.lumi";
    editor->saveAs();
    EXPECT_EQ(editor->importError(), "Couldn't save to Cut.lumi: Not a directory.");
    EXPECT_TRUE(editor->recentProjects().empty());
    EXPECT_FALSE(prefs->contains("recentDocuments"));
    EXPECT_TRUE(editor->isDirty());

    dialogs->saveAnswer = home / "Cut.lumi";
    editor->save();  // untitled: Save asks where
    EXPECT_EQ(editor->fileURL(), home / "Cut.lumi");
    ASSERT_EQ(editor->recentProjects().size(), 1u);
    EXPECT_EQ(prefs->stringListValue("recentDocuments"), (std::vector<std::string>{(home / "Cut.lumi").string()}));

    // A new editor gets the list from the preferences, so it must have been stored by the save
    // itself.
    auto restarted = makeEditor();
    EXPECT_EQ(restarted->recentProjects(), editor->recentProjects());
}

TEST_F(EditorDocumentTest, ARunStartedWithOpenLeavesSessionAndRecentsAlone) {
    // The path is just an argument here; the project comes from load. What counts is that "--open"
    // was given.
    auto editor = editedEditor(projectWithClip(), {"lumivane", "--open", "/x.lumi"});
    dialogs->saveAnswer = home / "Run.lumi";
    editor->saveAs();
    EXPECT_FALSE(editor->isDirty());
    editor->open(home / "Run.lumi");
    editor->commit([](Project& p) { p.fps = 60; });
    wallSeconds += 3;
    // Saving and autosaving to the run's own file work as usual; just the session entry and the
    // recent list are left out.
    editor->autosaveTick();
    EXPECT_FALSE(editor->isDirty());
    EXPECT_FALSE(prefs->contains("lastSession"));
    EXPECT_TRUE(editor->recentProjects().empty());
}

// A run started with "--open" keeps nothing in the person's recovery file, so untitled work of its own is
// not kept by quitting either: the person is asked, and the file of their own sessions stays as it was.
TEST_F(EditorDocumentTest, ARunStartedWithOpenAsksBeforeItsUntitledWorkGoes) {
    ASSERT_TRUE(writeProjectFile(EditorModel::recoveryURL(), projectWithClip(7), SavedDocument::Style::compact).ok());
    prefs->set("lastSession", "untitled");
    // The exact bytes, taken before the editor starts, so that any rewrite of the file would show.
    const std::string kept = contentsOf(recoveryFile());
    auto editor = editedEditor(projectWithClip(), {"lumivane", "--open", "/x.lumi"});
    editor->autosaveTick();
    dialogs->responses = {LumivaneAlert::secondButtonReturn};  // Cancel
    // In an ordinary run the same quit passes without a question, because the work goes to the
    // recovery file. Here it can't, so Cancel keeps the editor open.
    EXPECT_FALSE(editor->canClose(true));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Save changes to \u201CUntitled\u201D?");
    EXPECT_EQ(contentsOf(recoveryFile()), kept);
    EXPECT_EQ(prefs->stringValue("lastSession"), "untitled");
    EXPECT_FALSE(prefs->contains("recoveryFor"));
}

TEST_F(EditorDocumentTest, NewDocumentDropsTheRecoveryFileAndSession) {
    auto editor = editedEditor(projectWithClip());
    editor->autosaveTick();
    ASSERT_TRUE(fs::exists(recoveryFile()));
    // The untitled work has a clip, so starting afresh asks the Discard question first.
    dialogs->responses = {LumivaneAlert::firstButtonReturn};  // Discard
    editor->newDocument();
    EXPECT_TRUE(editor->project().clips.empty());
    // A new document isn't bare: it comes with its two video tracks, ready for clips.
    EXPECT_EQ(editor->project().videoTracks.size(), 2u);
    EXPECT_FALSE(editor->isDirty());
    EXPECT_FALSE(fs::exists(recoveryFile()));
    EXPECT_FALSE(prefs->contains("lastSession"));
}

TEST_F(EditorDocumentTest, HandedFilesOpenTheFirstProjectAndImportTheMedia) {
    auto make = [&](const char* name) {
        QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString((home / name).string()));
        return home / name;
    };
    const fs::path first = make("one.png"), second = make("two.png");
    ASSERT_TRUE(writeProjectFile(home / "A.lumi", projectWithClip(3), SavedDocument::Style::document).ok());
    ASSERT_TRUE(writeProjectFile(home / "B.lumi", projectWithClip(7), SavedDocument::Style::document).ok());

    auto editor = makeEditor();
    // The order is mixed and one project has an upper-case extension. A.lumi opens as the first
    // project, B.LUMI is recognized as a project too and so isn't imported, and the two pictures
    // go into A.
    editor->openFiles({first, home / "A.lumi", home / "B.LUMI", second});
    EXPECT_EQ(editor->fileURL(), home / "A.lumi");
    EXPECT_EQ(dialogs->activations, 1);
    // Imports finish in the background, so the assets can't be counted before none is running.
    ASSERT_TRUE(runUntil([&] { return editor->importCount() == 0; }, 60000));
    ASSERT_EQ(editor->project().assets.size(), 2u);
    EXPECT_EQ(editor->project().assets[0].path, first.string());
    EXPECT_EQ(editor->project().assets[1].path, second.string());

    // Cancelling the close question stops everything.
    auto untitled = editedEditor(projectWithClip());
    dialogs->responses = {LumivaneAlert::secondButtonReturn};
    // The unsaved clip brings up the question before anything is opened. Cancel also holds back
    // the picture, which could have been imported without replacing the document.
    untitled->openFiles({home / "B.lumi", first});
    EXPECT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_FALSE(untitled->fileURL());
    EXPECT_EQ(untitled->importCount(), 0);
    EXPECT_EQ(dialogs->activations, 1);
}

TEST_F(EditorDocumentTest, SavingMovesReceivedMediaBesideTheDocument) {
    const fs::path received = home / "data/From Photos";
    fs::create_directories(received);
    putFile(received / "shot.png", "picture");
    fs::create_directories(home / "Docs/From Photos");
    // Takes the name the moved file would get, so the move has to choose "shot 2.png" and can't
    // overwrite this picture.
    putFile(home / "Docs/From Photos/shot.png", "another");

    Project p = projectWithClip();
    p.assets.push_back(assetAt((received / "shot.png").string()));
    auto editor = makeEditor();
    editor->load(p, std::nullopt, false);
    ASSERT_TRUE(editor->saveTo(home / "Docs/Doc.lumi").ok());
    const fs::path moved = home / "Docs/From Photos/shot 2.png";
    // The editor's project follows the file to its new place; otherwise it would point at a path
    // that no longer exists.
    EXPECT_EQ(editor->project().assets[0].path, moved.string());
    EXPECT_EQ(contentsOf(moved), "picture");
    EXPECT_FALSE(fs::exists(received / "shot.png"));
    // The document names the new place as well, so the move has to be done before the project is
    // written.
    EXPECT_EQ(readProjectFile(home / "Docs/Doc.lumi").value().assets[0].path, moved.string());
}

}  // namespace
}  // namespace lumivane::testsupport
