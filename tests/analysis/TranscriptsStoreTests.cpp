// The transcript store on a recogniser of the test's own: queue, states, waiters, time limits, forgetting,
// the cache file and failures.
#include <atomic>
#include <fstream>
#include <thread>

#include <QPointer>

#include <gtest/gtest.h>

#include "analysis/FakeRecognizer.h"
#include "analysis/TranscriptFile.h"
#include "analysis/Transcripts.h"
#include "platform/files/AtomicFile.h"
#include "support/EventLoop.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

using State = Transcripts::State;
using namespace std::chrono_literals;

class TranscriptStoreTest : public MediaFixtureSuite {
protected:
    struct Timer {
        std::chrono::milliseconds delay;
        std::function<void()> work;
    };

    // A read's watchdog on the test's clock, looking every 10 ms.
    static StallGuard::Options watchedOften(StallGuard::Clock clock) {
        StallGuard::Options guard;
        guard.interval = 0.01;
        guard.clock = std::move(clock);
        return guard;
    }

    // The one watchdog thread checks its guards one after another: a look at a second guard's clock that
    // begins after a look at a read's clock comes once that read's check (and any cancel it makes) has
    // ended. The second guard here watches nothing and counts the watchdog's looks at its clock.
    class WatchdogBeats {
    public:
        WatchdogBeats() : guard_(StallGuard::watch(unread_, StallGuard::readTimeout, watchedOften([beats = beats_] {
                              ++*beats;
                              return 0.0;
                          }))) {}
        ~WatchdogBeats() { guard_->stop(); }

        int count() const { return *beats_; }
        // Until the watchdog has looked again after the look that saw `beat`.
        void waitPast(int beat) const {
            for (int i = 0; i < 60000 && *beats_ <= beat; ++i) std::this_thread::sleep_for(5ms);  // a guard only
        }

    private:
        struct Unread {
            void cancel() {}
        };
        std::shared_ptr<std::atomic<int>> beats_ = std::make_shared<std::atomic<int>>(0);
        std::shared_ptr<Unread> unread_ = std::make_shared<Unread>();
        std::shared_ptr<StallGuard> guard_;
    };

    std::unique_ptr<Transcripts> makeStore(StallGuard::Options guard = {}) {
        Transcripts::Setup setup;
        setup.recognizer = recognizer;
        setup.cacheFolder = [this] { return cache.path(); };
        setup.schedule = [this](std::chrono::milliseconds delay, std::function<void()> work) {
            timers.push_back({delay, std::move(work)});
        };
        setup.guard = std::move(guard);
        auto store = std::make_unique<Transcripts>(std::move(setup));
        stores.emplace_back(store.get());
        return store;
    }

    void TearDown() override {
        // Nothing may stay held on the shared transcription queue for the next test. The tests own their
        // stores and have mostly destroyed them by now; a destroyed store's run may still be on the queue,
        // holding the recogniser until it ends.
        recognizer->open();
        for (const QPointer<Transcripts>& store : stores)
            if (store) spinUntil([&] { return !store || !store->working(); }, 60000);
        spinUntil([&] { return recognizer.use_count() == 1; }, 60000);
    }

    // A short sound file of its own (a copy of one tone), so that each name is a file of its own.
    std::string sound(const std::string& name) {
        const auto& tone = fixtures->get("tone.wav", joined(sineInput(16000, 0.3), Arguments{"-c:a", "pcm_s16le"}));
        const auto copy = media / name;
        std::filesystem::copy_file(tone, copy, std::filesystem::copy_options::overwrite_existing);
        return copy.string();
    }

    // Runs until the file's state is the one given.
    static bool reaches(Transcripts& store, const std::string& path, std::optional<State> state) {
        return spinUntil([&] { return store.state(path) == state && store.working() != path; }, 60000);
    }
    bool waitingAtGate(int count) {
        return spinUntil([&] { return recognizer->waiting() == count; }, 60000);
    }

    std::shared_ptr<FakeRecognizer> recognizer = std::make_shared<FakeRecognizer>();
    std::vector<QPointer<Transcripts>> stores;
    std::vector<Timer> timers;
    TempFolder cache, media;
};

// What waiters were handed, in order: the first word's text, or "none".
struct Waits {
    std::vector<std::string> got;
    Transcripts::Waiter waiter(const std::string& name) {
        return [this, name](std::shared_ptr<const Transcript> t) {
            got.push_back(name + ":" + (t ? (t->words.empty() ? "empty" : t->words.front().text) : "none"));
        };
    }
};

const Transcript cached{{{1, 2, "cached"}}, "en-US"};

TEST_F(TranscriptStoreTest, ACacheFileServesWithoutWorkAndWithoutAState) {
    const auto a = sound("a.wav");
    auto first = makeStore();
    ASSERT_TRUE(TranscriptFile::write(cached, first->cacheFile(a)));

    auto store = makeStore();
    ASSERT_TRUE(store->transcript(a));
    EXPECT_EQ(*store->transcript(a), cached);
    EXPECT_TRUE(store->states().empty());
    EXPECT_EQ(store->state(a), State::ready);

    auto other = makeStore();
    other->enqueue(a, false);
    EXPECT_EQ(other->states().at(a), State::ready);
    EXPECT_TRUE(other->queue().empty());
    EXPECT_FALSE(other->working());
    EXPECT_EQ(recognizer->begun(), 0);
}

TEST_F(TranscriptStoreTest, TheSearchTextArrivesWithItsTranscriptAndIsReplacedWithIt) {
    const auto a = sound("a.wav"), b = sound("b.wav");
    auto store = makeStore();
    ASSERT_TRUE(TranscriptFile::write(cached, store->cacheFile(a)));
    const auto first = store->searchText(a);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, " cached");
    EXPECT_EQ(store->searchText(a), first);  // made once, with the transcript
    EXPECT_EQ(*store->transcript(a), cached);
    EXPECT_FALSE(store->searchText(b));

    // A run's result replaces the transcript and its search text together; a holder's copy stays whole.
    const Transcript redone{{{1, 2, "Thank"}, {2, 3, "YOU-all!"}}, "en-US"};
    store->finish(a, std::make_shared<const Transcript>(redone));
    EXPECT_EQ(*store->searchText(a), " thank you all");
    EXPECT_EQ(*first, " cached");

    // Forgotten, both go; the next look reads the file the run wrote.
    const std::weak_ptr<const std::string> dropped = store->searchText(a);
    store->forget(a);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(*store->searchText(a), " thank you all");
    EXPECT_EQ(*store->transcript(a), redone);
}

// A file found without a cache file is not looked for again while the cache folder stays as it was, and is
// found once a transcript appears: made here (the store drops the memory itself), put there by another
// program (the next look at the folder sees it changed), or after the file is forgotten.
TEST_F(TranscriptStoreTest, AMissingTranscriptIsRememberedUntilOneMayHaveAppeared) {
    struct Case {
        const char* name;
        std::function<void(Transcripts&, const std::string&)> appear;
        bool lookAtFolder;  // whether the search after it starts with a look at the folder
    };
    const std::vector<Case> cases{
        {"transcribed here",
         [](Transcripts& store, const std::string& path) {
             store.finish(path, std::make_shared<const Transcript>(cached));
         },
         false},
        {"written by another program",
         [](Transcripts& store, const std::string& path) {
             ASSERT_TRUE(TranscriptFile::write(cached, store.cacheFile(path)));
         },
         true},
        {"written elsewhere, then forgotten",
         [](Transcripts& store, const std::string& path) {
             ASSERT_TRUE(TranscriptFile::write(cached, store.cacheFile(path)));
             store.forget(path);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto a = sound(std::string(c.name) + ".wav");
        auto store = makeStore();
        // The folder last changed a while ago, as it has between transcriptions.
        std::filesystem::last_write_time(cache.path(), std::filesystem::file_time_type::clock::now() - 1h);
        EXPECT_FALSE(store->searchText(a));
        EXPECT_FALSE(store->remembersMissing(a));  // nothing before the first look at the folder
        store->checkCacheFolder();
        EXPECT_FALSE(store->searchText(a));
        EXPECT_TRUE(store->remembersMissing(a));
        store->checkCacheFolder();
        EXPECT_TRUE(store->remembersMissing(a));  // the folder is as it was

        c.appear(*store, a);
        if (c.lookAtFolder) store->checkCacheFolder();
        const auto found = store->searchText(a);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, " cached");
        EXPECT_FALSE(store->remembersMissing(a));
    }
}

TEST_F(TranscriptStoreTest, AMissRightAfterTheFolderChangedOrADamagedFileIsNotTrustedLater) {
    const auto a = sound("a.wav"), b = sound("b.wav");
    auto store = makeStore();
    // Just changed: a file made in the same clock tick would leave the folder's times as they are.
    ASSERT_TRUE(TranscriptFile::write(cached, store->cacheFile(b)));
    store->checkCacheFolder();
    EXPECT_FALSE(store->searchText(a));
    EXPECT_TRUE(store->remembersMissing(a));
    store->checkCacheFolder();
    EXPECT_FALSE(store->remembersMissing(a));

    // A damaged cache file may be mended in place, which leaves the folder as it was: it is read every time.
    ASSERT_TRUE(writeFileAtomically(store->cacheFile(a), "{"));
    std::filesystem::last_write_time(cache.path(), std::filesystem::file_time_type::clock::now() - 1h);
    store->checkCacheFolder();
    EXPECT_FALSE(store->searchText(a));
    EXPECT_FALSE(store->remembersMissing(a));
    {
        std::ofstream mended(store->cacheFile(a), std::ios::trunc);
        mended << TranscriptFile::encode(cached);
    }
    store->checkCacheFolder();
    ASSERT_TRUE(store->searchText(a));
}

TEST_F(TranscriptStoreTest, TheQueueRunsFirstInFirstOutWithFrontRequestsFirst) {
    const auto a = sound("a.wav"), b = sound("b.wav"), c = sound("c.wav");
    recognizer->setHold(true);
    auto store = makeStore();
    std::vector<std::string> ran;
    QObject::connect(store.get(), &Transcripts::statesChanged, [&] {
        if (store->working() && (ran.empty() || ran.back() != *store->working())) ran.push_back(*store->working());
    });
    store->enqueue(a, false);
    EXPECT_EQ(store->working(), a);
    EXPECT_EQ(store->states().at(a), State::working);
    store->enqueue(b, false);
    store->enqueue(c, false);
    store->enqueue(c, false);  // already queued: no change
    EXPECT_EQ(store->queue(), (std::deque<std::string>{b, c}));
    store->enqueue(c, true);  // moves to the front
    EXPECT_EQ(store->queue(), (std::deque<std::string>{c, b}));
    EXPECT_EQ(store->states().at(c), State::waiting);
    store->enqueue(a, true);  // running: nothing
    EXPECT_EQ(store->queue().size(), 2u);

    ASSERT_TRUE(waitingAtGate(1));
    EXPECT_EQ(store->progress(a), 0.0);
    EXPECT_FALSE(store->progress(b));
    recognizer->open();
    ASSERT_TRUE(reaches(*store, b, State::ready));
    EXPECT_EQ(ran, (std::vector<std::string>{a, c, b}));
    for (const auto& path : {a, b, c}) {
        EXPECT_EQ(store->states().at(path), State::ready);
        EXPECT_EQ(TranscriptFile::read(store->cacheFile(path)), (Transcript{{{0.1, 0.2, "hello"}, {0.2, 0.3, "there"}}, "en-US"}));
    }
}

TEST_F(TranscriptStoreTest, AWaitEndsWithTheTranscriptOrAtItsLimitForEveryWaiterThen) {
    const auto a = sound("a.wav"), b = sound("b.wav");
    recognizer->setHold(true);
    auto store = makeStore();
    Waits waits;
    store->ready(a, 60, waits.waiter("w60"));
    store->ready(a, 90, waits.waiter("w90"));
    EXPECT_EQ(store->waiterCount(a), 2u);
    ASSERT_EQ(timers.size(), 2u);
    EXPECT_EQ(timers[0].delay, 60000ms);
    EXPECT_EQ(timers[1].delay, 90000ms);

    timers[0].work();  // 60 s: both waiters get none; the run goes on
    EXPECT_EQ(waits.got, (std::vector<std::string>{"w60:none", "w90:none"}));
    EXPECT_EQ(store->working(), a);
    timers[1].work();  // nobody left
    EXPECT_EQ(waits.got.size(), 2u);

    recognizer->open();
    ASSERT_TRUE(reaches(*store, a, State::ready));
    EXPECT_EQ(waits.got.size(), 2u);  // each waiter is resumed once

    // A transcript in time: the waiter gets it, and its limit later finds nobody.
    store->ready(b, 60, waits.waiter("b"));
    ASSERT_TRUE(reaches(*store, b, State::ready));
    EXPECT_EQ(waits.got.back(), "b:hello");
    timers.back().work();
    EXPECT_EQ(waits.got.size(), 3u);

    // Known already: at once, without a limit.
    store->ready(b, 60, waits.waiter("again"));
    EXPECT_EQ(waits.got.back(), "again:hello");
    EXPECT_EQ(timers.size(), 3u);
}

TEST_F(TranscriptStoreTest, AFailedFileIsRetriedByEnqueueButNotByReady) {
    const auto a = sound("a.wav");
    recognizer->script->fail = true;
    auto store = makeStore();
    Waits waits;
    store->ready(a, 60, waits.waiter("first"));
    ASSERT_TRUE(reaches(*store, a, State::failed));
    EXPECT_EQ(waits.got, std::vector<std::string>{"first:none"});
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));

    store->ready(a, 60, waits.waiter("second"));  // none at once, no new run
    EXPECT_EQ(waits.got.back(), "second:none");
    EXPECT_EQ(recognizer->begun(), 1);

    {
        std::lock_guard held(recognizer->script->lock);
        recognizer->script->fail = false;
    }
    store->enqueue(a, false);
    EXPECT_EQ(store->state(a), State::working);
    ASSERT_TRUE(reaches(*store, a, State::ready));
    EXPECT_EQ(recognizer->begun(), 2);
    EXPECT_TRUE(TranscriptFile::read(store->cacheFile(a)));
}

TEST_F(TranscriptStoreTest, AFileForgottenDuringItsRunKeepsNothingButItsWaitersGetTheResult) {
    const auto a = sound("a.wav"), b = sound("b.wav"), c = sound("c.wav");
    recognizer->setHold(true);
    auto store = makeStore();
    Waits waits;
    store->ready(a, 60, waits.waiter("a"));
    store->enqueue(b, false);
    ASSERT_TRUE(waitingAtGate(1));
    store->forget(a);
    store->forget(b);  // queued: it stays queued and runs as usual
    EXPECT_FALSE(store->state(a));
    EXPECT_TRUE(store->isStale(a));
    EXPECT_EQ(store->working(), a);
    EXPECT_EQ(store->queue(), std::deque<std::string>{b});
    EXPECT_EQ(store->waiterCount(a), 1u);

    recognizer->pass();
    ASSERT_TRUE(spinUntil([&] { return store->working() == b; }, 60000));
    EXPECT_EQ(waits.got, std::vector<std::string>{"a:hello"});
    EXPECT_FALSE(store->state(a));
    EXPECT_FALSE(store->isStale(a));
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));
    recognizer->pass();
    ASSERT_TRUE(reaches(*store, b, State::ready));
    EXPECT_TRUE(std::filesystem::exists(store->cacheFile(b)));

    // Asked for again during the forgotten run: it runs again afterwards, at the end of the queue even
    // for a front request, and its waiters wait for that run.
    store->enqueue(c, false);
    ASSERT_TRUE(waitingAtGate(1));
    store->enqueue(a, false);
    EXPECT_EQ(store->queue(), std::deque<std::string>{a});
    store->forget(c);
    store->enqueue(c, true);
    EXPECT_EQ(store->states().at(c), State::waiting);
    store->addWaiter(waits.waiter("c"), c, 60);
    recognizer->pass();
    ASSERT_TRUE(spinUntil([&] { return store->working() == a; }, 60000));
    EXPECT_EQ(store->queue(), std::deque<std::string>{c});
    EXPECT_EQ(waits.got.size(), 1u);  // the obsolete run's "hello" went to nobody
    {
        std::lock_guard held(recognizer->script->lock);
        recognizer->script->words = {{0.1, 0.2, "second"}};
    }
    recognizer->open();
    ASSERT_TRUE(reaches(*store, c, State::ready));
    EXPECT_EQ(waits.got.back(), "c:second");
    EXPECT_EQ(store->transcript(c)->words.front().text, "second");
}

TEST_F(TranscriptStoreTest, WithoutTheModelNothingIsQueuedAndOnlyTheCacheAnswers) {
    const auto a = sound("a.wav"), b = sound("b.wav");
    recognizer->script->available = false;
    auto store = makeStore();
    EXPECT_FALSE(store->available());
    ASSERT_TRUE(TranscriptFile::write(cached, store->cacheFile(a)));
    store->enqueue(b, true);
    EXPECT_TRUE(store->states().empty());
    EXPECT_TRUE(store->queue().empty());

    Waits waits;
    store->ready(a, 60, waits.waiter("a"));
    store->ready(b, 60, waits.waiter("b"));
    EXPECT_EQ(waits.got, (std::vector<std::string>{"a:cached", "b:none"}));
    EXPECT_TRUE(timers.empty());
    EXPECT_EQ(recognizer->begun(), 0);
}

TEST_F(TranscriptStoreTest, BadCacheFilesAndSoundlessOrUnreadableMedia) {
    const auto a = sound("a.wav");
    auto store = makeStore();
    // A damaged cache file counts as absent and is replaced by the next run's.
    for (const std::string bytes : {"{not json", "{\"words\": [], \"lang\": \"en-US\"}",
                                    "{\"words\": [{\"start\": 1, \"text\": \"x\"}], \"language\": \"en-US\"}"}) {
        ASSERT_TRUE(writeFileAtomically(store->cacheFile(a), bytes));
        EXPECT_FALSE(store->transcript(a)) << bytes;
    }
    store->enqueue(a, false);
    ASSERT_TRUE(reaches(*store, a, State::ready));
    EXPECT_TRUE(TranscriptFile::read(store->cacheFile(a)));

    // A picture without sound has a transcript of no words and no language, kept like any other.
    const auto picture = fixtures->get("picture.mp4", joined(videoInput("testsrc", 160, 120, 10, 0.5), h264Options()));
    store->enqueue(picture.string(), false);
    ASSERT_TRUE(reaches(*store, picture.string(), State::ready));
    EXPECT_EQ(*store->transcript(picture.string()), Transcript{});
    EXPECT_EQ(TranscriptFile::read(store->cacheFile(picture.string())), Transcript{});

    // Sound this program does not decode, and a file that is no media at all, fail and cache nothing.
    const auto ac3 = fixtures->get("ac3.mkv", joined(sineInput(48000, 0.3), Arguments{"-c:a", "ac3"}));
    const auto text = media / "notes.mp4";
    ASSERT_TRUE(writeFileAtomically(text, "not a movie"));
    for (const std::string& path : {ac3.string(), text.string()}) {
        store->enqueue(path, false);
        ASSERT_TRUE(reaches(*store, path, State::failed)) << path;
        EXPECT_FALSE(std::filesystem::exists(store->cacheFile(path))) << path;
    }
}

TEST_F(TranscriptStoreTest, AStalledReadFailsAndCachesNothingAndTheNextRequestRetries) {
    const auto a = fixtures->get("long.wav", joined(sineInput(16000, 4), Arguments{"-c:a", "pcm_s16le"})).string();
    // While `stalling`, the first sound arrives 100 s after the read began: the guard starts at 0 s on the
    // reading thread, and when that thread notes the sound it waits until the watchdog (from its own thread)
    // has looked at the clock at 100 s and is done with that look (WatchdogBeats), so the stall is seen
    // while reading.
    struct Probe {
        std::atomic<bool> stalling{true};
        std::atomic<bool> watched{false};
        std::atomic<int> beatsWhenWatched{0};
        std::mutex lock;
        std::thread::id reader;
    };
    auto probe = std::make_shared<Probe>();
    const auto beats = std::make_shared<WatchdogBeats>();
    auto store = makeStore(watchedOften([probe, beats] {
        if (!probe->stalling) return 0.0;
        bool first = false, reading = false;
        {
            std::lock_guard held(probe->lock);
            first = probe->reader == std::thread::id();
            if (first) probe->reader = std::this_thread::get_id();
            reading = probe->reader == std::this_thread::get_id();
        }
        if (first) return 0.0;
        if (!reading) {
            probe->beatsWhenWatched = beats->count();
            probe->watched = true;
            return 100.0;
        }
        for (int i = 0; i < 60000 && !probe->watched; ++i) std::this_thread::sleep_for(5ms);  // a guard only
        beats->waitPast(probe->beatsWhenWatched);
        return 100.0;
    }));
    store->enqueue(a, false);
    ASSERT_TRUE(reaches(*store, a, State::failed));
    EXPECT_TRUE(probe->watched);
    EXPECT_FALSE(store->transcript(a));
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));

    probe->stalling = false;
    store->enqueue(a, false);
    ASSERT_TRUE(reaches(*store, a, State::ready));
    EXPECT_EQ(recognizer->begun(), 2);
}

TEST_F(TranscriptStoreTest, TheRecognisersOwnTimeOverWhatWasReadIsNoStall) {
    const auto a = fixtures->get("long.wav", joined(sineInput(16000, 4), Arguments{"-c:a", "pcm_s16le"})).string();
    // The recogniser takes 100 s over the first sound (the guard's clock moves on while it works) and goes on
    // only once the watchdog has looked at the clock since and is done with that look (WatchdogBeats), so
    // the read that follows can't come first; the reads themselves take no time.
    struct Probe {
        std::atomic<double> now{0};
        std::atomic<bool> working{false};
        std::atomic<bool> watched{false};
        std::atomic<int> beatsWhenWatched{0};
        std::atomic<bool> done{false};
        std::mutex lock;
        std::thread::id recognising;
    };
    auto probe = std::make_shared<Probe>();
    const auto beats = std::make_shared<WatchdogBeats>();
    auto store = makeStore(watchedOften([probe, beats] {
        if (probe->working) {
            std::lock_guard held(probe->lock);
            if (probe->recognising != std::this_thread::get_id() && !probe->watched) {
                probe->beatsWhenWatched = beats->count();
                probe->watched = true;
            }
        }
        return probe->now.load();
    }));
    recognizer->script->onFeed = [probe, beats] {
        if (probe->done.exchange(true)) return;
        {
            std::lock_guard held(probe->lock);
            probe->recognising = std::this_thread::get_id();
        }
        probe->now = 100;
        probe->working = true;
        for (int i = 0; i < 60000 && !probe->watched; ++i) std::this_thread::sleep_for(5ms);  // a guard only
        beats->waitPast(probe->beatsWhenWatched);
        probe->working = false;
    };
    store->enqueue(a, false);
    ASSERT_TRUE(spinUntil(
        [&] { return store->working() != a && (store->state(a) == State::ready || store->state(a) == State::failed); },
        60000));
    EXPECT_EQ(store->state(a), State::ready) << "the recogniser's time was taken for a stalled read";
    EXPECT_TRUE(probe->watched);
    ASSERT_TRUE(store->transcript(a));
    EXPECT_EQ(Transcript::text(store->transcript(a)->words), "hello there");
}

TEST_F(TranscriptStoreTest, StoppingEndsTheRunWithoutKeepingItAndStartsNoOther) {
    const auto a = sound("a.wav"), b = sound("b.wav");
    recognizer->setHold(true);
    auto store = makeStore();
    store->enqueue(a, false);
    store->enqueue(b, false);
    ASSERT_TRUE(waitingAtGate(1));
    store->stop();
    recognizer->open();
    ASSERT_TRUE(reaches(*store, a, State::failed));
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));
    EXPECT_FALSE(store->working());
    EXPECT_EQ(store->queue(), std::deque<std::string>{b});
}

}  // namespace
}  // namespace lumivane::testsupport
