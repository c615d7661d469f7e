// The on-device run: its media choice, refusals, analyses, planning, hand-over, texts and scripted checks.
// Its waits are fired by hand on a manual clock; the analyses run on their queue behind a gate the test
// opens.
#include "ThinkingFixture.h"

#include <QSignalSpy>

#include <condition_variable>
#include <mutex>

#include "support/EventLoop.h"
#include "support/FootageSketch.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

// The analyses: counted as they run, held until the test opens the gate.
struct Gate {
    // Guards the fields below. The analyses write them on their own threads while the test reads
    // them on its thread.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int running = 0;
    int most = 0;
    int ended = 0;
    std::vector<std::string> order;

    // Stands in for the work of one analysis: it notes the path, raises the running count and its
    // peak, then sleeps until the gate opens. The wait gives up the mutex, so further analyses can
    // enter and be counted while earlier ones are held. The result is built by the caller before
    // this is entered.
    template <class T>
    T pass(const std::string& path, T result) {
        std::unique_lock lock(mutex);
        order.push_back(path);
        most = std::max(most, ++running);
        // The predicate matters for late arrivals: an analysis that starts after release() finds
        // open already true and goes straight through, with no further notify needed.
        opened.wait(lock, [&] { return open; });
        --running;
        ++ended;
        return result;
    }
    // Opens for good. The gate is not closed again, so a test that needs analyses held must make
    // its checks before calling this.
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
    // Takes a pointer to member so that one locked reader serves running, most and ended, as in
    // count(&Gate::running).
    int count(int Gate::*field) {
        std::lock_guard lock(mutex);
        return this->*field;
    }
    std::size_t started() {
        std::lock_guard lock(mutex);
        return order.size();
    }
};

struct RunTest : ThinkingFixture {
    MediaAsset beach, dunes, harbour, cliff, blink, song;
    // Shared because the hooks keep copies of the pointer: an analysis still held on its thread
    // keeps the gate alive even if the fixture is gone.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::vector<std::pair<QString, bool>> replies;
    QStringList statuses;

    // The library: three 2 s videos, a photo, a 0.9 s video and a 10 s song.
    void makeLibrary() {
        // The lengths sit on both sides of the one second minimum: 2 s can be cut, 0.9 s cannot,
        // and the photo counts despite its length of 0. A fresh run therefore analyses three
        // videos, the photo and the song, which is the "of 5" in the status texts.
        beach = asset("Beach.mov", MediaKind::video, 2);
        dunes = asset("Dunes.mov", MediaKind::video, 2);
        harbour = asset("Harbour.mov", MediaKind::video, 2);
        cliff = asset("Cliff.jpg", MediaKind::image, 0);
        blink = asset("Blink.mov", MediaKind::video, 0.9);
        song = asset("Song.m4a", MediaKind::audio, 10);
    }
    // Call it after the library is filled, because it marks the assets found in the project as
    // opened. The hooks are set last, so a test that wants other analyses must replace them after
    // this call.
    void openAll(std::vector<std::string> arguments = {"lumivane"}, bool show = true) {
        open(std::move(arguments), show);
        for (const MediaAsset& a : project.assets) opened(a);
        auto g = gate;
        MagicRun::Hooks& hooks = MagicRun::hooks();
        // The result depends on the kind and not on the path, so the videos all look alike to the
        // planner.
        hooks.loadClip = [g](const std::string& path, MediaKind kind) -> std::optional<ClipAnalysis> {
            return g->pass(path, kind == MediaKind::image ? stillPicture(sampleAt(0)) : footage(2));
        };
        // The qualified name is needed because the fixture's own member song hides the function.
        // The 120 and 20 come back in the log test as "120.0 bpm, 20 beats".
        hooks.loadMusic = [g](const std::string& path) -> std::optional<MusicAnalysis> { return g->pass(path, lumivane::testsupport::song(120, 20)); };
        // The window is the connection's context, so the recording ends with the window and a
        // second openAll does not record each status twice. A cleared status is written down as
        // "none".
        QObject::connect(&MagicState::shared(), &MagicState::statusChanged, window.get(), [this] {
            statuses << MagicState::shared().status().value_or(QStringLiteral("none"));
        });
    }
    MagicRun::Completion completion() {
        return [this](const QString& text, bool ok) { replies.emplace_back(text, ok); };
    }
    // Fires the 0.7 s pause, lets the analyses run and waits until the run has gone on past them.
    void analyse() {
        // The run must be in its opening pause, with that one wait queued. Afterwards either the
        // next wait is queued, as with the show on, or the reply is there, as with it off, or the
        // run has ended. A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(waits.size(), 1u);
        fireWaits();
        gate->release();
        ASSERT_TRUE(spinUntil([&] { return !waits.empty() || !replies.empty() || !MagicState::shared().busy(); }));
    }
    // Looks in the editor's project, which a run changes, and not in the fixture's project, from
    // which the library was set up.
    bool hasClipOf(const MediaAsset& a) const {
        for (const Clip& clip : editor->project().clips)
            if (clip.assetID == a.id) return true;
        return false;
    }
};

TEST_F(RunTest, CandidatesAndMusicFollowTheTables) {
    makeLibrary();
    openAll();
    opened(beach);
    // Harbour is long enough, so its absence from every row below comes from this alone.
    editor->media().runtimes.erase(harbour.id);  // still being opened
    // Joins the names in the order given, so the comparisons check the order of the candidates as
    // well as which they are.
    const auto names = [](const std::vector<MediaAsset>& assets) {
        QStringList out;
        for (const MediaAsset& a : assets) out << QString::fromStdString(a.name);
        return out.join(QLatin1Char(','));
    };
    // Empties the timeline before filling it, so a row does not inherit clips from the row before.
    const auto withTimeline = [&](bool music) {
        editor->commit([&](Project& p) {
            while (!p.clips.empty()) p.clips.erase(0);
            p.clips.push_back(clipOn(p.videoTracks[0].id, 0, 2, beach.id));
            if (music) p.clips.push_back(clipOn(p.audioTracks[0].id, ClipKind::audio, 0, 10, song.id));
        });
    };
    using Music = LocalRecipe::Music;
    struct Case {
        const char* name;
        std::function<void()> timeline;
        std::function<void(LocalRecipe&)> recipe;
        bool improve;
        const char* candidates;
        bool music, musicToAdd;
    };
    const auto none = [](LocalRecipe&) {};
    const auto empty = [&] {
        editor->commit([&](Project& p) {
            while (!p.clips.empty()) p.clips.erase(0);
            p.clips.push_back(clipOn(p.videoTracks[0].id, ClipKind::text, 0, 3));  // titles count as nothing
        });
    };
    // With footage on the timeline the choice is an improvement: candidates come from the
    // timeline, and music is used if it lies there or is asked for. musicToAdd is set when music
    // is asked for and the timeline has none; with a song already there, that song is used and
    // nothing is added. Asking for the whole library turns the same timeline back into a fresh
    // cut. In the pending row the candidates are empty but music is still chosen, so music alone
    // does not mean a run can start.
    const std::vector<Case> cases = {
        {"fresh", empty, none, false, "Beach.mov,Dunes.mov,Cliff.jpg", true, false},
        {"fresh, music off", empty, [](LocalRecipe& r) { r.music = Music::off; }, false, "Beach.mov,Dunes.mov,Cliff.jpg", false, false},
        {"keep only the pending one", empty, [&](LocalRecipe& r) { r.keepOnly = {harbour.id}; }, false, "", true, false},
        {"take out", empty, [&](LocalRecipe& r) { r.takeOut = {beach.id}; }, false, "Dunes.mov,Cliff.jpg", true, false},
        {"improve", [&] { withTimeline(false); }, none, true, "Beach.mov", false, false},
        {"improve, whole library", [&] { withTimeline(false); }, [](LocalRecipe& r) { r.wholeLibrary = true; }, false,
         "Beach.mov,Dunes.mov,Cliff.jpg", true, false},
        {"improve with timeline music", [&] { withTimeline(true); }, none, true, "Beach.mov", true, false},
        {"improve, add music", [&] { withTimeline(false); }, [](LocalRecipe& r) { r.music = Music::add; }, true, "Beach.mov", true, true},
        {"improve, add over timeline music", [&] { withTimeline(true); }, [](LocalRecipe& r) { r.music = Music::add; }, true,
         "Beach.mov", true, false},
        {"improve, music off", [&] { withTimeline(true); }, [](LocalRecipe& r) { r.music = Music::off; }, true, "Beach.mov", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.timeline();
        LocalRecipe recipe;
        c.recipe(recipe);
        const MagicRun::Choice choice = MagicRun::choose(*editor, recipe);
        EXPECT_EQ(choice.improve, c.improve);
        EXPECT_EQ(names(choice.candidates), QString::fromLatin1(c.candidates));
        EXPECT_EQ(choice.music.has_value(), c.music);
        // Keeps a wrong answer a plain failure: reading an empty optional here would be undefined.
        if (choice.music) {
            EXPECT_EQ(choice.music->id, song.id);
        }
        EXPECT_EQ(choice.musicToAdd.has_value(), c.musicToAdd);
    }
}

TEST_F(RunTest, WithoutCandidatesARunBeepsOrSaysWhatWasNotThere) {
    song = asset("Song.m4a", MediaKind::audio, 10);
    asset("Waves.m4a", MediaKind::audio, 12);
    openAll();
    // Nothing was named, so there is nothing to explain: the run beeps and leaves the completion
    // uncalled, even though one was given.
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(replies.empty());
    LocalRecipe named;
    // A fresh random ID matches no asset. The names serve the reply's wording, and two of them
    // turn "isn't" into "aren't".
    named.keepOnly = {Uuid::random()};
    named.mediaNames = {"Beach.mov"};
    MagicShow::startMagicRun(*editor, named, completion());
    named.mediaNames = {"Beach.mov", "Dunes.mov"};
    MagicShow::startMagicRun(*editor, named, completion());
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].first, QStringLiteral("Beach.mov isn't in your Media, so there was nothing to keep."));
    EXPECT_FALSE(replies[0].second);
    EXPECT_EQ(replies[1].first, QStringLiteral("Beach.mov, Dunes.mov aren't in your Media, so there was nothing to keep."));
    // Named media without a completion: a beep.
    MagicShow::startMagicRun(*editor, named, {});
    // The two beeps are the first request and the last. The two requests with both names and a
    // completion answered in words instead.
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_EQ(MagicThinking::current(), nullptr);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RunTest, ARunThatCannotStartSaysWhy) {
    const QString noFootage = QStringLiteral(
        "there's no footage to cut from. A cut needs a video at least 1 second long or a photo in the library; sound "
        "and shorter videos can't make one.");
    struct Case {
        const char* name;
        // The order is fixed: library fills the project, open() builds the editor on it, and then
        // opened marks media in that editor's store.
        std::function<void()> library;  // puts assets in the project
        std::function<void()> opened;   // what the media store has opened, once the editor is open
        std::optional<QString> why;
    };
    const auto openEverything = [&] {
        for (const MediaAsset& a : project.assets) opened(a);
    };
    // Once the timeline holds footage, the reason is judged by the timeline alone: the 2 s
    // Beach.mov in the library does not help a timeline whose one clip is 0.9 s long. Footage that
    // is long enough but not yet opened gets the "try again" text and not the "no footage" one.
    const std::vector<Case> cases = {
        {"only sound and a 0.9 s video",
         [&] {
             song = asset("Song.m4a", MediaKind::audio, 10);
             blink = asset("Blink.mov", MediaKind::video, 0.9);
         },
         openEverything, noFootage},
        {"an empty library", [] {}, [] {}, noFootage},
        {"a 0.9 s video on the timeline, longer ones beside it",
         [&] {
             blink = asset("Blink.mov", MediaKind::video, 0.9);
             beach = asset("Beach.mov", MediaKind::video, 2);
             project.clips.push_back(clipOn(project.videoTracks[0].id, 0, 0.9, blink.id));
         },
         openEverything,
         QStringLiteral("there's no footage on the timeline to work from. It works from videos at least 1 second long "
                        "and photos; sound and shorter videos can't be cut.")},
        {"footage the media store has not opened yet", [&] { beach = asset("Beach.mov", MediaKind::video, 2); }, [] {},
         QStringLiteral("Lumivane is still opening your media. Try again in a moment.")},
        {"footage to cut", [&] { beach = asset("Beach.mov", MediaKind::video, 2); }, openEverything, std::nullopt},
        {"a photo to cut", [&] { cliff = asset("Cliff.jpg", MediaKind::image, 0); }, openEverything, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from an empty project, since the library functions add to what is there.
        project = Project();
        c.library();
        open();
        c.opened();
        EXPECT_EQ(MagicShow::whyNoRun(*editor, LocalRecipe::unchanged()), c.why);
        // The reason agrees with what a start does.
        MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), {});
        // Ties the two entry points together: a start makes the program busy exactly when whyNoRun
        // has no reason to give.
        EXPECT_EQ(MagicState::shared().busy(), !c.why);
        if (MagicState::shared().busy()) {
            EXPECT_EQ(MagicShow::whyNoRun(*editor, LocalRecipe::unchanged()),
                      QStringLiteral("another edit is running. Try again in a moment."));
            // The busy state is shared by the whole process, so a run left going would make the
            // next row answer "another edit is running".
            MagicShow::stop();
        }
    }
    // Another editor, whose timeline is in no window.
    auto other = makeEditor();
    EXPECT_EQ(MagicShow::whyNoRun(*other, LocalRecipe::unchanged()),
              QStringLiteral("the timeline has to be open in Lumivane's window."));
}

TEST_F(RunTest, NoCanvasOfThisEditorStartsNothing) {
    makeLibrary();
    openAll();
    auto other = makeEditor();
    MagicShow::startMagicRun(*other, LocalRecipe::unchanged(), completion());
    EXPECT_FALSE(MagicState::shared().busy());
    // No beep either: a request from an editor without a canvas in the window is dropped silently,
    // unlike one that lacks footage.
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(RunTest, ARunAnalysesThreeAtATimeThenGhostsHandsOverAndShows) {
    makeLibrary();
    openAll();
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    EXPECT_TRUE(MagicState::shared().busy());
    MagicThinking* overlay = MagicThinking::current();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->label, QStringLiteral("Local"));
    EXPECT_EQ(overlay->stage, MagicThinking::Stage::looking);
    // A second request while busy does nothing.
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    // Still one wait after two requests, so the second did not queue a pause of its own.
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_DOUBLE_EQ(waits[0].seconds, 0.7);

    // Drops what was recorded before the analyses, so that front() below is the first progress
    // text.
    statuses.clear();
    fireWaits();
    EXPECT_EQ(overlay->stage, MagicThinking::Stage::analyzing);
    ASSERT_FALSE(statuses.isEmpty());
    // Five is Beach, Dunes, Harbour, Cliff and the song. Blink, at 0.9 s, is not analysed.
    EXPECT_EQ(statuses.front(), QStringLiteral("Analyzing 0 of 5"));
    // The first three from the front run; no more until one ends.
    ASSERT_TRUE(spinUntil([&] { return gate->count(&Gate::running) == 3; }));
    EXPECT_EQ(gate->started(), 3u);
    {
        std::lock_guard lock(gate->mutex);
        std::vector<std::string> first = gate->order;
        // The analyses run on several threads and may reach the gate in any order, so the test
        // checks which three came first and not their sequence.
        std::sort(first.begin(), first.end());
        EXPECT_EQ(first, (std::vector<std::string>{beach.path, dunes.path, harbour.path}));
    }
    gate->release();
    ASSERT_TRUE(spinUntil([&] { return !waits.empty(); }));
    EXPECT_EQ(gate->count(&Gate::most), 3);
    EXPECT_EQ(gate->count(&Gate::ended), 5);
    EXPECT_EQ(statuses.back(), QStringLiteral("none"));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Analyzing 4 of 5")));
    // The last analysis clears the status in place of showing a full count, which is why "4 of 5"
    // is the highest text and "none" the last entry.
    EXPECT_FALSE(statuses.contains(QStringLiteral("Analyzing 5 of 5")));
    // The plan waits until 2.4 s after the run began, then ghosts, then the ghost wait.
    EXPECT_NEAR(waits[0].seconds, 2.4 - 0.7, 1e-9);
    fireWaits([&] { return !overlay->ghosts.empty(); });
    ASSERT_FALSE(overlay->ghosts.empty());
    EXPECT_EQ(overlay->stage, MagicThinking::Stage::thinking);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_GE(waits[0].seconds, 0.8);
    EXPECT_LE(waits[0].seconds, 2.0);
    // The ghosts are on screen but the show does not exist until their wait has fired.
    EXPECT_FALSE(MagicShow::current());
    fireWaits();
    MagicShow* show = MagicShow::current();
    ASSERT_TRUE(show);
    // The overlay is handed on, not destroyed: it moves from current() to leaving() while the show
    // begins, and the program stays busy throughout.
    EXPECT_EQ(MagicThinking::leaving(), overlay);
    EXPECT_TRUE(MagicState::shared().busy());
    EXPECT_TRUE(replies.empty());
    // The show's end answers the reply (a moment after the hand-back).
    QPointer<MagicShow> held = show;
    for (int i = 0; i < 200 && held && !held->done(); ++i) {
        clock.advance(1);
        held->step();
    }
    // The reply comes through the event loop after the last step, so it has to be waited for.
    ASSERT_TRUE(spinUntil([&] { return !replies.empty(); }));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].first.startsWith(QStringLiteral("Made a ")));
    EXPECT_TRUE(replies[0].first.endsWith(QStringLiteral(", cut to the beat.")));
    EXPECT_TRUE(replies[0].second);
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_TRUE(hasClipOf(beach));
}

TEST_F(RunTest, AHiddenWindowGetsNoOverlayButStillItsShowWithoutWaiting) {
    makeLibrary();
    openAll({"lumivane"}, false);
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    EXPECT_TRUE(MagicState::shared().busy());
    EXPECT_EQ(MagicThinking::current(), nullptr);
    fireWaits();
    gate->release();
    ASSERT_TRUE(spinUntil([&] { return MagicShow::current() || !MagicState::shared().busy(); }));
    // With nobody to watch, neither the 2.4 s minimum nor the ghost wait is queued: once the
    // analyses end, the show follows directly.
    EXPECT_TRUE(waits.empty());
    ASSERT_TRUE(MagicShow::current());
    EXPECT_EQ(MagicShow::framePeriod(window.get()), 200);
    EXPECT_TRUE(MagicState::shared().busy());
}

TEST_F(RunTest, AStopInThePauseAnalysesNothing) {
    makeLibrary();
    openAll();
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    MagicShow::stop();
    EXPECT_FALSE(MagicState::shared().busy());
    // The overlay is still current() here and just fading, so the pointer may be read.
    EXPECT_TRUE(MagicThinking::current()->fading());
    // The pause is still queued after the stop. Firing it shows that a late callback notices the
    // stopped run and starts no analysis.
    fireWaits();
    EXPECT_EQ(gate->started(), 0u);
    EXPECT_TRUE(statuses.filter(QStringLiteral("Analyzing")).isEmpty());
    EXPECT_TRUE(replies.empty());
}

TEST_F(RunTest, AStopMidAnalysisLeavesNoLaterStatusAndNoReply) {
    makeLibrary();
    openAll();
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    fireWaits();
    ASSERT_TRUE(spinUntil([&] { return gate->count(&Gate::running) == 3; }));
    MagicShow::stop();
    // Taken after the stop, so a status change made by the stop itself is not counted as a late
    // one.
    const qsizetype seen = statuses.size();
    gate->release();
    // The three analyses already running cannot be broken off. They finish, and their results must
    // then be ignored.
    ASSERT_TRUE(spinUntil([&] { return gate->count(&Gate::ended) == 3; }));
    // Delivers what the ended analyses may have posted to this thread. Without it the checks below
    // could pass just because they looked too early.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(statuses.size(), seen);
    // The remaining two of the five were never started.
    EXPECT_EQ(gate->started(), 3u);
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(replies.empty());
    EXPECT_FALSE(MagicState::shared().status());
}

TEST_F(RunTest, WithTheShowOffTheCutLandsAtOnceInItsFrameAndIsLogged) {
    makeLibrary();
    openAll({"lumivane", "--magic", "--magic-local"});
    prefs->set("magicShowWork", false);
    LocalRecipe vertical;
    vertical.frame = LocalRecipe::Frame::vertical;
    MagicShow::startMagicRun(*editor, vertical, completion());
    EXPECT_EQ(MagicThinking::current(), nullptr);
    // Set up before analyse(), because the plan is logged as soon as the analyses are done and the
    // capture must already be in place.
    CapturedErrors errors;
    analyse();
    const std::string log = errors.text();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].second);
    EXPECT_FALSE(MagicState::shared().busy());
    // With the show off there is no minimum time and no ghost wait; the cut is in the project when
    // the reply comes.
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(editor->project().width, 1080);
    EXPECT_EQ(editor->project().height, 1920);
    EXPECT_TRUE(editor->project().settingsLocked);
    // The cut can be undone although it landed without a show.
    EXPECT_TRUE(editor->canUndo());
    EXPECT_TRUE(hasClipOf(beach));
    EXPECT_NE(log.find("MAGIC PLAN "), std::string::npos);
    EXPECT_NE(log.find(" clips, "), std::string::npos);  // the "--magic-local" line
    EXPECT_NE(log.find("every=false\n"), std::string::npos);
    EXPECT_NE(log.find("s analysis, "), std::string::npos);  // the "--magic" line
    EXPECT_NE(log.find("MAGIC MUSIC 120.0 bpm, 20 beats, bar phase 0, starts "), std::string::npos);
    EXPECT_NE(log.find("MAGIC SHOT Beach.mov "), std::string::npos);
}

TEST_F(RunTest, AnAssetRemovedDuringTheAnalysisIsNotPlaced) {
    makeLibrary();
    openAll();
    prefs->set("magicShowWork", false);
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    fireWaits();
    // Dunes is among the first three, so its analysis is under way when the asset goes and will
    // still deliver a result. The plan must leave that result out.
    ASSERT_TRUE(spinUntil([&] { return gate->count(&Gate::running) == 3; }));
    editor->commit([&](Project& p) {
        for (std::size_t i = 0; i < p.assets.size(); ++i)
            if (p.assets[i].id == dunes.id) {
                // Stops right after erasing, since the indexes behind the removed entry have
                // shifted.
                p.assets.erase(i);
                break;
            }
    });
    gate->release();
    ASSERT_TRUE(spinUntil([&] { return !replies.empty(); }));
    EXPECT_TRUE(replies[0].second);
    EXPECT_TRUE(hasClipOf(beach));
    EXPECT_FALSE(hasClipOf(dunes));
}

// A run whose plan is ready while something else has happened meanwhile.
struct RunMeanwhileTest : RunTest, ::testing::WithParamInterface<bool> {};

// Runs up to the last wait before the hand-over, changes the situation, then fires that wait. True
// starts another show, false edits the project.
TEST_P(RunMeanwhileTest, AProjectChangedBeforeTheShowOrAShowStartedMeanwhileFailsTheRun) {
    const bool showMeanwhile = GetParam();
    makeLibrary();
    openAll();
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    analyse();
    fireWaits([&] { return MagicThinking::current() && !MagicThinking::current()->ghosts.empty(); });
    ASSERT_EQ(waits.size(), 1u);
    if (showMeanwhile) {
        // The edit names a random ID, which belongs to no clip of the project. The point is that a
        // show is current, not what it does.
        MagicPlan other{editor->project(), {{MagicEdit::gain(Uuid::random(), 0, -4), {}, 0}}};
        MagicShow::setCurrent(new MagicShow(*editor, other, window.get(), canvas, std::nullopt, std::nullopt, clock.clock()));
    } else {
        editor->commit([](Project& p) { p.fps = 25; });  // a menu command in the strip the lock lets by
    }
    fireWaits();
    EXPECT_FALSE(MagicState::shared().busy());
    EXPECT_FALSE(hasClipOf(beach));
    if (showMeanwhile) {
        // Another show in the way gives a beep and no reply, while a changed project gives a reply
        // and no beep. In both cases no clip lands.
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(replies.empty());
        EXPECT_NE(MagicShow::current(), nullptr);
        // The test made this show and the run left it current, so the test removes it before the
        // fixture goes.
        delete MagicShow::current();
    } else {
        // The person is told why nothing landed; their edit stays.
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(replies, (std::vector<std::pair<QString, bool>>{{QString::fromUtf8(editChangedMeanwhileText), false}}));
        EXPECT_EQ(MagicShow::current(), nullptr);
        EXPECT_EQ(editor->project().fps, 25);
    }
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, RunMeanwhileTest, ::testing::Bool());

TEST(RunTextsTest, CutSummariesSayWhatWasMade) {
    const auto shot = [](const char* name, MediaKind kind = MediaKind::video) {
        EditDecision::Shot s;
        // Each call makes a new ID, so two shots named "A" count as different assets. The
        // summaries below still list A once, which shows that they go by name.
        s.asset.id = Uuid::random();
        s.asset.name = name;
        s.asset.kind = kind;
        s.duration = 2;
        return s;
    };
    const auto decision = [&](std::vector<EditDecision::Shot> shots, bool music = false) {
        EditDecision d;
        d.shots = std::move(shots);
        if (music) d.music = EditDecision::Music{};
        return d;
    };
    const auto recipe = [](std::string asked) {
        LocalRecipe r;
        r.asked = std::move(asked);
        return r;
    };
    std::vector<EditDecision::Shot> twelve;
    for (const char* n : {"A", "B", "C", "A", "B", "C", "A", "B", "C", "A", "B", "C"}) twelve.push_back(shot(n));
    // 31.6 s is rounded to 32. The twelve shots carry three names, and those are listed once each
    // in order of first use.
    EXPECT_EQ(MagicShow::cutSummary(decision(twelve, true), recipe("beach trip"), 31.6).toStdString(),
              "Made a 32-second cut of the beach trip: 12 clips from A, B and C, cut to the beat.");
    EXPECT_EQ(MagicShow::cutSummary(decision({shot("A")}), recipe(""), 8), QStringLiteral("Made a 8-second cut: 1 clip from A."));
    const auto four = decision({shot("A"), shot("B"), shot("C"), shot("D")});
    // Four names are too many to list when nothing was asked for, so their number is given. With a
    // subject, as in the next check, the same four are listed.
    EXPECT_EQ(MagicShow::cutSummary(four, recipe(""), 8), QStringLiteral("Made a 8-second cut: 4 clips from 4 videos in your Media."));
    EXPECT_EQ(MagicShow::cutSummary(four, recipe("the dog"), 8),
              QStringLiteral("Made a 8-second cut of the dog: 4 clips from A, B, C and D."));
    EXPECT_EQ(MagicShow::cutSummary(four, recipe("The dog"), 8),
              QStringLiteral("Made a 8-second cut of the The dog: 4 clips from A, B, C and D."));
    // Six are counted even with a subject. The photo among them changes "videos" to "files".
    const auto six = decision({shot("A"), shot("B"), shot("C"), shot("D"), shot("E"), shot("F", MediaKind::image)});
    EXPECT_EQ(MagicShow::cutSummary(six, recipe("dogs"), 12),
              QStringLiteral("Made a 12-second cut of the dogs: 6 clips from 6 files in your Media."));
    EXPECT_EQ(MagicShow::cutSummary(decision({shot("A"), shot("A")}), recipe(""), 4),
              QStringLiteral("Made a 4-second cut: 2 clips from A."));
}

TEST(RunTextsTest, CutNotesSayWhatFellShort) {
    // Spreads the shots over the IDs in turn: three lengths with two IDs give first, second,
    // first. distinct must be at least 1, because the index is taken modulo the number of IDs.
    const auto cut = [](std::vector<double> lengths, int distinct) {
        EditDecision d;
        std::vector<Uuid> ids(static_cast<std::size_t>(distinct));
        for (Uuid& id : ids) id = Uuid::random();
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            EditDecision::Shot s;
            s.asset.id = ids[i % ids.size()];
            s.duration = lengths[i];
            d.shots.push_back(s);
        }
        return d;
    };
    LocalRecipe asked30;
    asked30.seconds = 30;
    // 10 + 10.4 = 20.4 s against 30 asked is worth a note, told as about 20. Against 21 asked, the
    // same cut is near enough and gets none.
    EXPECT_EQ(MagicRun::cutNotes(cut({10, 10.4}, 2), asked30, 2),
              QStringList{QStringLiteral("your Media only had enough good footage for about 20 seconds")});
    LocalRecipe asked21;
    asked21.seconds = 21;
    EXPECT_TRUE(MagicRun::cutNotes(cut({10, 10.4}, 2), asked21, 2).isEmpty());
    LocalRecipe every = asked30;
    every.every = true;
    // Of five candidates three appear in the cut, so 5 - 3 = 2 were too short. The length is 10 +
    // 10 + 11 = 31 s, over the 30 asked.
    EXPECT_EQ(MagicRun::cutNotes(cut({10, 10, 11}, 3), every, 5),
              (QStringList{QStringLiteral("2 of your clips were too short to use"),
                           QStringLiteral("fitting every clip in made it 31 seconds")}));
    // All five IDs are used, so none is reported as too short, even those with zero length. 30.4 s
    // is near enough to 30 to need no note.
    EXPECT_TRUE(MagicRun::cutNotes(cut({10, 10, 10.4, 0, 0}, 5), every, 5).isEmpty());
}

TEST(RunTextsTest, ImprovementRepliesAndTheStatusLine) {
    EXPECT_EQ(MagicRun::improveReply("tightened the pauses", false, std::nullopt),
              QStringLiteral("Improved your edit: tightened the pauses."));
    // With true as the second argument the text stands alone with a capital, without "Improved
    // your edit:". A note in the third argument replaces the whole reply, as the next check shows
    // with "x".
    EXPECT_EQ(MagicRun::improveReply("took out Beach.mov", true, std::nullopt), QStringLiteral("Took out Beach.mov."));
    EXPECT_EQ(MagicRun::improveReply("x", true, std::string("There's no music to take off.")),
              QStringLiteral("There's no music to take off."));

    MagicState state;
    // Status calls carry the generation they were started under. The stop further down ends that
    // generation, so the late "1 of 5" is dropped and does not bring a status back.
    const int generation = MagicShow::runGeneration();
    MagicShow::analysisStatus(0, 5, generation, state);
    EXPECT_EQ(state.status(), QStringLiteral("Analyzing 0 of 5"));
    MagicShow::analysisStatus(5, 5, generation, state);
    EXPECT_FALSE(state.status());
    MagicShow::stop();
    MagicShow::analysisStatus(1, 5, generation, state);
    EXPECT_FALSE(state.status());
}

TEST(RunTextsTest, ThePlanLogIsWrittenInOnePiece) {
    EditDecision d;
    EditDecision::Shot a;
    a.asset.name = "Beach.mov";
    a.source = 1.25;
    a.duration = 2.5;
    a.score = 0.8;
    // A copy of the first shot, so the two lines in the log differ just in exposure and dissolve.
    EditDecision::Shot b = a;
    b.exposure = -0.2;
    b.dissolve = true;
    d.shots = {a, b};
    d.title = "Summer";
    d.titleAtEnd = true;
    CapturedErrors errors;
    MagicShow::logPlan(d, std::nullopt, 0.5);
    d.music = EditDecision::Music{};
    d.music->source = 4;
    // An empty title is still printed as "", but "at the end" goes away although titleAtEnd stays
    // true.
    d.title.clear();
    MusicAnalysis m;
    m.bpm = 120;
    m.beats = {0, 0.5};
    m.barPhase = 1;
    MagicShow::logPlan(d, m, 0.5);
    // The length is 2 x 2.50 = 5.00 s; the dissolve takes nothing off it. The music line appears
    // in the second plan alone, and its start is the 4 set as the music's source.
    EXPECT_EQ(errors.text(),
              "MAGIC PLAN 0.50s analysis, 2 shots, 5.00s long, title \"Summer\" at the end\n"
              "MAGIC SHOT Beach.mov 1.25+2.50 score 0.80 exp +0.0\n"
              "MAGIC SHOT Beach.mov 1.25+2.50 score 0.80 exp -0.2 dissolve\n"
              "MAGIC PLAN 0.50s analysis, 2 shots, 5.00s long, title \"\"\n"
              "MAGIC MUSIC 120.0 bpm, 2 beats, bar phase 1, starts 4.00s\n"
              "MAGIC SHOT Beach.mov 1.25+2.50 score 0.80 exp +0.0\n"
              "MAGIC SHOT Beach.mov 1.25+2.50 score 0.80 exp -0.2 dissolve\n");
}

TEST_F(RunTest, TheLockCheckJudgesTenMadeUpEvents) {
    makeLibrary();
    openAll();
    CapturedErrors errors;
    const std::string line = MagicShow::runMagicLockCheck(window.get());
    const std::string expected =
        "MAGIC LOCK click timeline: blocked, click viewer: blocked, click Magic button: stop, click Export: blocked, "
        "click title strip: pass, space: pass, delete: blocked, cmd-z: blocked, cmd-q: pass, esc: stop\n";
    EXPECT_EQ(line, expected);
    EXPECT_EQ(errors.text(), expected);
    // 11 is the length of "MAGIC LOCK ", so the first entry follows the heading directly. Without
    // a window that click is reported as "no event".
    EXPECT_EQ(MagicShow::runMagicLockCheck(nullptr).find("click timeline: no event, "), 11u);
}

TEST_F(RunTest, TheLockAndStopChecksAreArmedByTheRun) {
    makeLibrary();
    openAll({"lumivane", "--magic-lock-test", "--magic-stop", "0.5"});
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    // In order: the lock check, the stop check and the run's own pause. The checks are queued
    // before the pause, so the indexes below rely on this order.
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_DOUBLE_EQ(waits[0].seconds, 1.2);
    EXPECT_DOUBLE_EQ(waits[1].seconds, 0.5);
    CapturedErrors errors;
    // Calls the work directly, which leaves the entry in the list, so the earlier indexes stay
    // valid and the follow-up wait becomes number 3. That one writes the result a second later.
    waits[1].work();  // the stop, while the run works it out
    ASSERT_EQ(waits.size(), 4u);
    EXPECT_DOUBLE_EQ(waits[3].seconds, 1.0);
    waits[3].work();
    waits[0].work();
    const std::string text = errors.text();
    EXPECT_NE(text.find("MAGIC STOP TEST while working it out: clips 0 before, 0 after, show gone, busy false\n"),
              std::string::npos);
    EXPECT_NE(text.find("MAGIC LOCK click timeline: blocked"), std::string::npos);
    // The run itself stops at its next step.
    waits[2].work();
    EXPECT_EQ(gate->started(), 0u);
}

TEST_F(RunTest, AStopCheckWithoutANumberIsNotArmed) {
    makeLibrary();
    openAll({"lumivane", "--magic-stop", "soon", "--magic-stop", "1"});
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    // The later "--magic-stop 1" does not make up for "soon": the value after the first flag
    // decides.
    EXPECT_EQ(waits.size(), 1u);  // only the run's pause
    MagicShow::stop();
    // Clears the first round away before the second openAll. The unfired pause has to go too, or
    // the count below would be 2.
    window.reset();
    editor.reset();
    waits.clear();
    // Here the flag is the last argument, so there is no value to read at all.
    openAll({"lumivane", "--magic-stop"});
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    EXPECT_EQ(waits.size(), 1u);
}

TEST_F(RunTest, AStopCheckMidShowPutsTheProjectBack) {
    makeLibrary();
    openAll();
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    analyse();
    fireWaits();
    ASSERT_TRUE(MagicShow::current());
    // Takes the show one step in, so the stop meets a show that is under way and not one that has
    // just been made.
    clock.advance(1.5);
    MagicShow::current()->step();
    CapturedErrors errors;
    MagicShow::runMagicStopCheck(0, *editor, MagicState::shared());
    ASSERT_EQ(waits.size(), 1u);
    fireWaits();
    // The count of 0 after the stop means that nothing the show had placed stays in the project.
    EXPECT_EQ(errors.text(), "MAGIC STOP TEST mid-edit: clips 0 before, 0 after, show gone, busy false\n");
    EXPECT_TRUE(replies.empty());
}

}  // namespace
}  // namespace lumivane::testsupport

namespace lumivane::testsupport {
namespace {

// A run over real files, made with ffmpeg: three 2 s videos, a photo, a 0.9 s video and a 10 s tone,
// analysed by the program's own analyses (counted as they run).
struct FixtureRunTest : RunTest {
    // One folder for the whole suite, made before its first test and reset after its last, so the
    // media files are removed while the program still runs normally.
    static inline std::unique_ptr<TempFolder> media;
    static void SetUpTestSuite() { media = std::make_unique<TempFolder>(); }
    static void TearDownTestSuite() { media.reset(); }

    MediaAsset made(const std::string& name, MediaKind kind, double seconds, const Arguments& arguments) {
        const auto path = makeMediaFile(*media, name, arguments);
        MediaAsset a = asset(name, kind, seconds);
        a.path = path.string();
        // asset() has already put its own entry at the end of the project's list, with another
        // path. Both that entry and the returned copy must point at the real file, since the run
        // reads the project's.
        project.assets.edit(project.assets.size() - 1).path = a.path;
        return a;
    }
};

TEST_F(FixtureRunTest, ARealLibraryIsAnalysedThreeAtATimeAndCutAtOnce) {
    beach = made("Beach.mov", MediaKind::video, 2, joined(videoInput("testsrc2", 160, 90, 10, 2), h264Options(10)));
    dunes = made("Dunes.mov", MediaKind::video, 2, joined(videoInput("testsrc", 160, 90, 10, 2), h264Options(10)));
    harbour = made("Harbour.mov", MediaKind::video, 2, joined(videoInput("color=c=teal", 160, 90, 10, 2), h264Options(10)));
    cliff = made("Cliff.png", MediaKind::image, 0, joined(videoInput("testsrc2", 320, 180, 1, 1), Arguments{"-frames:v", "1"}));
    blink = made("Blink.mov", MediaKind::video, 0.9, joined(videoInput("testsrc2", 160, 90, 10, 0.9), h264Options(10)));
    song = made("Song.m4a", MediaKind::audio, 10, joined(sineInput(22050, 10), aacOptions(1)));
    // made() cannot stop the test by itself, so a file that could not be produced ends it here,
    // before the long analysis.
    ASSERT_FALSE(HasFailure());
    openAll({"lumivane", "--magic"});
    prefs->set("magicShowWork", false);
    struct Count {
        std::mutex mutex;
        int running = 0, most = 0;
    };
    auto count = std::make_shared<Count>();
    // Wraps a real load with the counting. The lock covers the counters and not load() itself;
    // held across it, the lock would force the analyses to run one by one and the peak would
    // always be 1.
    const auto counted = [count](auto load) {
        {
            std::lock_guard lock(count->mutex);
            count->most = std::max(count->most, ++count->running);
        }
        auto result = load();
        std::lock_guard lock(count->mutex);
        --count->running;
        return result;
    };
    // Replaces the gated hooks that openAll installed. With those in place the run would wait for
    // a gate this test never opens.
    MagicRun::hooks().loadClip = [counted](const std::string& path, MediaKind kind) {
        return counted([&] { return ClipAnalysis::load(path, kind); });
    };
    MagicRun::hooks().loadMusic = [counted](const std::string& path) {
        return counted([&] { return MusicAnalysis::load(path); });
    };
    MagicShow::startMagicRun(*editor, LocalRecipe::unchanged(), completion());
    ASSERT_TRUE(MagicState::shared().busy());
    statuses.clear();
    CapturedErrors errors;
    fireWaits();
    // Real decoding takes real time, so this waits far longer than the gated tests do.
    ASSERT_TRUE(spinUntil([&] { return !replies.empty() || !MagicState::shared().busy(); }, 120000));
    const std::string log = errors.text();
    ASSERT_EQ(replies.size(), 1u) << log;
    EXPECT_TRUE(replies[0].second) << replies[0].first.toStdString();
    EXPECT_TRUE(replies[0].first.startsWith(QStringLiteral("Made a "))) << replies[0].first.toStdString();
    EXPECT_EQ(statuses.front(), QStringLiteral("Analyzing 0 of 5"));
    EXPECT_EQ(statuses.back(), QStringLiteral("none"));
    // An upper limit and not an exact 3: quick analyses may end before three of them overlap.
    EXPECT_LE(count->most, 3);
    // Which shots are chosen depends on the real pictures, so one of the three videos is enough.
    // Blink is too short and must not appear in any case.
    EXPECT_TRUE(hasClipOf(beach) || hasClipOf(dunes) || hasClipOf(harbour));
    EXPECT_FALSE(hasClipOf(blink));
    EXPECT_NE(log.find("MAGIC PLAN "), std::string::npos);
    EXPECT_NE(log.find("MAGIC SHOT "), std::string::npos);
}

}  // namespace
}  // namespace lumivane::testsupport
