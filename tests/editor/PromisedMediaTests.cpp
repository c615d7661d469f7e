// Files promised by other programs: incoming items, arrivals, cancelling, failures, the time-out, the
// home of received files at save time and the clearing of the received-media folder.
#include <QFile>

#include <filesystem>
#include <fstream>

#include "editor/LibraryTestSupport.h"
#include "editor/PromisedMedia.h"
#include "platform/files/FilePromise.h"
#include "platform/files/ProjectFile.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

// A promise the test keeps its word for: it remembers where to write and whom to tell.
class FakePromise final : public FilePromise {
public:
    explicit FakePromise(int types) : types_(types) {}
    int typeCount() const override { return types_; }
    void receive(const fs::path& staging, Reader reader) override {
        this->staging = staging;
        this->reader = std::move(reader);
    }
    fs::path staging;
    Reader reader;

private:
    int types_;
};

class PromisedMediaTest : public LibraryTest {
protected:
    std::unique_ptr<EditorModel> makePromiseEditor(std::chrono::milliseconds timeout = std::chrono::minutes(10)) {
        EditorSetup setup;
        setup.incomingTimeout = timeout;
        setup.mouseButtonsHeld = [] { return false; };
        return makeEditor({"lumivane"}, std::move(setup));
    }
    // The other program writes a media file into the staging folder and reports it.
    fs::path deliver(FakePromise& promise, const std::string& name) {
        const fs::path file = place("tone.wav", promise.staging / name);
        promise.reader(file);
        return file;
    }
    static std::shared_ptr<FakePromise> promise(int types) { return std::make_shared<FakePromise>(types); }
    static fs::path received() { return receivedMediaFolder(); }
    bool settled(EditorModel& editor) {
        return runUntil([&] { return editor.importCount() == 0 && editor.tasks().running() == 0; }, 60000);
    }
};

TEST_F(PromisedMediaTest, ItemsAreListedAtOnceAndACancelledItemDiscardsTheNextArrival) {
    auto editor = makePromiseEditor();
    editor->setMediaFolder("/somewhere");
    auto twoTypes = promise(2), noTypes = promise(0);
    editor->receivePromisedFiles({twoTypes, noTypes});
    ASSERT_EQ(editor->incomingFiles().size(), 3u);
    const std::vector<Uuid> items = editor->incomingFiles();
    EXPECT_EQ(editor->importCount(), 1);
    EXPECT_FALSE(editor->mediaFolder());
    ASSERT_TRUE(editor->mediaReveal());
    EXPECT_EQ(editor->mediaReveal()->target, MediaPick::incoming(items[0]));
    EXPECT_TRUE(fs::is_directory(twoTypes->staging));
    EXPECT_EQ(twoTypes->staging, noTypes->staging);

    editor->setIncomingSelection({items[1]});
    editor->cancelIncoming({items[1]});
    EXPECT_EQ(editor->incomingFiles(), (std::vector<Uuid>{items[0], items[2]}));
    EXPECT_TRUE(editor->incomingSelection().empty());

    // The next arrival, whichever file it brings, is thrown away; the two after it come in.
    const fs::path discarded = deliver(*twoTypes, "a.wav");
    runUntil([&] { return !fs::exists(discarded); });
    EXPECT_FALSE(fs::exists(discarded));
    EXPECT_TRUE(editor->project().assets.empty());
    deliver(*twoTypes, "b.wav");
    deliver(*noTypes, "c.wav");
    ASSERT_TRUE(settled(*editor));
    EXPECT_EQ(editor->project().assets.size(), 2u);
    EXPECT_TRUE(assetNamed(*editor, "b") && assetNamed(*editor, "c"));
    EXPECT_EQ(assetNamed(*editor, "b")->path, (received() / "b.wav").string());
    EXPECT_EQ(editor->mediaSelection(), (UuidSet{assetNamed(*editor, "b")->id, assetNamed(*editor, "c")->id}));
    EXPECT_TRUE(editor->incomingFiles().empty());
    EXPECT_TRUE(editor->incomingDrop.empty());
    EXPECT_TRUE(editor->incomingCancels.empty());
    EXPECT_FALSE(editor->importError());
    EXPECT_FALSE(fs::exists(twoTypes->staging));

    // Cancelling items that are not listed only unpicks them.
    const Uuid stranger = Uuid::random();
    editor->setIncomingSelection({stranger});
    editor->cancelIncoming({stranger});
    EXPECT_TRUE(editor->incomingSelection().empty());
    EXPECT_TRUE(editor->incomingCancels.empty());
}

TEST_F(PromisedMediaTest, FailuresAreReportedOnceWhenTheDropEnds) {
    struct Case {
        int failures;
        const char* message;
    };
    for (const Case& c : {Case{1, "One file couldn't be brought in."}, Case{2, "2 files couldn't be brought in."}}) {
        SCOPED_TRACE(c.failures);
        auto editor = makePromiseEditor();
        auto p = promise(c.failures + 1);
        editor->receivePromisedFiles({p});
        for (int i = 0; i < c.failures; ++i) p->reader(std::nullopt);
        runUntil([&] { return editor->incomingFiles().size() == 1; });
        EXPECT_FALSE(editor->importError());  // not before the drop ends
        deliver(*p, "fine.wav");
        ASSERT_TRUE(settled(*editor));
        EXPECT_EQ(editor->importError(), c.message);
        EXPECT_EQ(editor->project().assets.size(), 1u);
    }
}

TEST_F(PromisedMediaTest, ADestinationThatCannotBeMadeFailsEachMove) {
    auto editor = makePromiseEditor();
    fs::create_directories(home / "Films");
    std::ofstream(home / "Films" / "From Photos") << "a file where the folder would go";
    editor->setFileURL(home / "Films" / "Trip.lumi");
    auto p = promise(2);
    editor->receivePromisedFiles({p});
    deliver(*p, "a.wav");
    deliver(*p, "b.wav");
    ASSERT_TRUE(settled(*editor));
    EXPECT_TRUE(editor->project().assets.empty());
    EXPECT_EQ(editor->importError(), "2 files couldn't be brought in.");
}

TEST_F(PromisedMediaTest, ATakenNameGetsANumberAndAFileThatCannotBeMovedIsOneFailure) {
    auto editor = makePromiseEditor();
    fs::create_directories(received());
    std::ofstream(received() / "IMG_0001.wav") << "taken";
    auto p = promise(2);
    editor->receivePromisedFiles({p});
    deliver(*p, "IMG_0001.wav");
    // A delivery the other side got wrong (what it wrote is not there) cannot be moved: a failure.
    p->reader(p->staging / "never-written.png");
    ASSERT_TRUE(settled(*editor));
    ASSERT_EQ(editor->project().assets.size(), 1u);
    EXPECT_EQ(editor->project().assets[0].path, (received() / "IMG_0001 2.wav").string());
    std::ifstream kept(received() / "IMG_0001.wav");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "taken");
    EXPECT_EQ(editor->importError(), "One file couldn't be brought in.");
}

TEST_F(PromisedMediaTest, TheTimeOutEndsTheDropSilentlyAndALateFileStillComesIn) {
    auto editor = makePromiseEditor(std::chrono::milliseconds(100));
    auto p = promise(1);
    SignalCount counts(editor.get(), &EditorModel::importCountChanged);
    editor->receivePromisedFiles({p});
    ASSERT_TRUE(runUntil([&] { return editor->incomingFiles().empty(); }, 60000));
    EXPECT_EQ(editor->importCount(), 0);
    EXPECT_EQ(counts.count(), 2);  // up once for the drop, down once at the time-out
    EXPECT_FALSE(editor->importError());
    EXPECT_FALSE(fs::exists(p->staging));
    EXPECT_TRUE(editor->incomingDrop.empty());

    // The other program delivers after all (into a staging folder it made again).
    deliver(*p, "late.wav");
    EXPECT_TRUE(runUntil([&] { return assetNamed(*editor, "late") != nullptr; }, 60000));
    ASSERT_TRUE(settled(*editor));
    EXPECT_EQ(editor->importCount(), 0);
    EXPECT_TRUE(editor->incomingFiles().empty());
}

TEST_F(PromisedMediaTest, SavingMovesReceivedFilesBesideTheProjectButNothingOutsideTheFolder) {
    auto editor = makePromiseEditor();
    auto p = promise(1);
    editor->receivePromisedFiles({p});
    deliver(*p, "IMG_0001.wav");
    ASSERT_TRUE(settled(*editor));
    EXPECT_EQ(editor->receiveDestination(), received());
    // An asset whose path only starts with the received-media folder's text lies elsewhere.
    const fs::path own = place("tone.wav", home / "Documents/own.wav");
    const fs::path sneaky = received() / ".." / ".." / "Documents" / "own.wav";
    ASSERT_TRUE(fs::exists(sneaky));
    Project p2 = editor->project();
    MediaAsset other = assetAt(sneaky.string());
    p2.assets.push_back(other);
    editor->setProject(p2);

    const fs::path folder = home / "Films";
    fs::create_directories(folder);
    ASSERT_TRUE(editor->saveTo(folder / "Trip.lumi"));
    const fs::path adopted = folder / "From Photos" / "IMG_0001.wav";
    EXPECT_EQ(assetNamed(*editor, "IMG_0001")->path, adopted.string());
    EXPECT_TRUE(fs::exists(adopted));
    EXPECT_FALSE(fs::exists(received() / "IMG_0001.wav"));
    EXPECT_EQ(editor->receiveDestination(), folder / "From Photos");
    EXPECT_TRUE(fs::exists(own));
    EXPECT_EQ(assetNamed(*editor, "own")->path, sneaky.string());
    // The saved file holds the new place.
    const auto saved = readProjectFile(folder / "Trip.lumi");
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved.value().assets.find([&](const MediaAsset& a) { return a.path == adopted.string(); }));
    ASSERT_TRUE(settled(*editor));
}

TEST_F(PromisedMediaTest, OpeningAProjectTrashesUnusedReceivedFilesAndKeepsOpenDropsStaging) {
    auto editor = makePromiseEditor();
    const fs::path used = place("tone.wav", received() / "IMG_0001.wav");
    const fs::path unused = place("tone.wav", received() / "IMG_0002.wav");
    const fs::path importing = place("tone.wav", received() / "IMG_0003.wav");
    editor->pendingImports.insert(importing.string());
    const fs::path stale = received() / ".incoming" / "OLD";
    fs::create_directories(stale);
    auto open = promise(1);
    editor->receivePromisedFiles({open});
    std::ofstream(open->staging / "half.wav") << "arriving";

    Project p;
    p.assets.push_back(assetAt(used.string()));
    editor->load(p, std::nullopt, false);
    // A file received while the project opens is not the clearing's: it was not there when it began.
    const fs::path arrived = place("tone.wav", received() / "IMG_0004.wav");
    ASSERT_TRUE(runUntil([&] { return editor->tasks().running() == 0; }, 60000));
    EXPECT_TRUE(fs::exists(arrived));
    EXPECT_TRUE(fs::exists(used));
    EXPECT_TRUE(fs::exists(importing));
    EXPECT_FALSE(fs::exists(unused));
    // Never unlinked: into the program's own Trash, which stands in for the user's while LUMIVANE_HOME is set.
    EXPECT_TRUE(fs::exists(home / "Trash" / "files" / "IMG_0002.wav"));
    EXPECT_TRUE(fs::exists(home / "Trash" / "info" / "IMG_0002.wav.trashinfo"));
    EXPECT_FALSE(fs::exists(home / "xdg" / "Trash"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(open->staging / "half.wav"));
}

}  // namespace
}  // namespace lumivane::testsupport
