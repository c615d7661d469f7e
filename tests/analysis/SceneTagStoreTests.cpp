// The scene tag store on a labeller of the test's own: queue order, parked requests, forgetting during a
// run, version counts and the cache file.
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>

#include <gtest/gtest.h>

#include "analysis/SceneTagStore.h"
#include "platform/TempFolder.h"
#include "platform/files/AtomicFile.h"
#include "support/EventLoop.h"

namespace lumivane::testsupport {
namespace {

// Holds each labelling until the test lets its path go; gives no result for paths in `failing`.
struct HeldLabeller {
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::string> released;
    std::set<std::string> failing;
    std::vector<std::string> started;

    void release(const std::string& path) {
        std::lock_guard<std::mutex> held(lock);
        released.insert(path);
        changed.notify_all();
    }
    std::optional<SceneTags> label(const SceneTagStore::Request& request) {
        std::unique_lock<std::mutex> held(lock);
        started.push_back(request.path);
        changed.wait(held, [&] { return released.erase(request.path) > 0; });
        if (failing.count(request.path)) return std::nullopt;
        return SceneTags{{{"beach", 0.87, {0.75, 2.25}}, {request.video ? "video" : "still", 0.6, {1.5}}}};
    }
    std::size_t startedCount() {
        std::lock_guard<std::mutex> held(lock);
        return started.size();
    }
};

class SceneTagStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneTagStore::Setup setup;
        setup.cacheFolder = [this] { return cache.path() / "Scenes"; };
        setup.endpoint = [] { return std::nullopt; };
        setup.label = [this](const SceneTagStore::Request& request, const SceneTagStore::Labeller&) {
            return labeller.label(request);
        };
        store = std::make_unique<SceneTagStore>(std::move(setup));
        for (const char* name : {"a.mov", "b.mov", "c.mov"}) {
            const std::string path = (media.path() / name).string();
            std::ofstream(path) << name;
            files.push_back(path);
        }
    }
    void TearDown() override {
        for (const auto& path : files) labeller.release(path);
        spinUntil([&] { return !store->working() && store->queue().empty(); }, 60000);
    }
    void finishRun(const std::string& path) {
        labeller.release(path);
        ASSERT_TRUE(spinUntil([&] { return store->working() != path; }, 60000));
    }

    TempFolder cache, media;
    std::vector<std::string> files;
    HeldLabeller labeller;
    std::unique_ptr<SceneTagStore> store;
};

TEST_F(SceneTagStoreTest, LabelsInOrderStoresAndSaves) {
    const std::string &a = files[0], &b = files[1], &c = files[2];
    store->enqueue(a, true, {0, 5});
    store->enqueue(b, false, {});
    store->enqueue(c, true, {0, 3});
    store->enqueue(b, false, {});  // already queued
    store->enqueue(a, true, {0, 5});  // working
    EXPECT_EQ(store->working(), a);
    ASSERT_EQ(store->queue().size(), 2u);
    EXPECT_EQ(store->queue()[0].path, b);

    finishRun(a);
    EXPECT_EQ(store->version(), 1);
    EXPECT_EQ(store->tags(a, 0)->tags[1].name, "video");
    const std::string saved = readWholeFile(store->cacheFile(a), 1 << 20).value();
    EXPECT_EQ(SceneTagStore::decode(saved), store->tags(a, 0));
    EXPECT_EQ(store->cacheFile(a).filename().string().substr(0, 2), "a-");
    EXPECT_TRUE(store->cacheFile(a).string().ends_with("-3.json"));

    store->enqueue(a, true, {0, 5});  // known: nothing
    EXPECT_EQ(store->queue().size(), 1u);
    finishRun(b);
    finishRun(c);
    EXPECT_EQ(labeller.started, (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(store->version(), 3);

    // A fresh store reads the cache without labelling and without a version change.
    SceneTagStore::Setup setup;
    setup.cacheFolder = [this] { return cache.path() / "Scenes"; };
    setup.label = [](const SceneTagStore::Request&, const SceneTagStore::Labeller&) -> std::optional<SceneTags> {
        ADD_FAILURE() << "labelled again";
        return std::nullopt;
    };
    SceneTagStore fresh(std::move(setup));
    fresh.enqueue(b, false, {});
    EXPECT_FALSE(fresh.working());
    EXPECT_EQ(fresh.tags(b, 0), store->tags(b, 0));
    EXPECT_EQ(fresh.version(), 0);

    // Shared reads hand out the one kept copy, read from the cache once.
    const auto shared = fresh.sharedTags(c, 0);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, *store->tags(c, 0));
    EXPECT_EQ(fresh.sharedTags(c, 0), shared);
    EXPECT_FALSE(fresh.sharedTags("/nowhere/never.mov", 0));
}

TEST_F(SceneTagStoreTest, ForgetDuringRunParksAndDropsTheResult) {
    const std::string &a = files[0], &b = files[1];
    int notified = 0;
    QObject::connect(store.get(), &SceneTagStore::versionChanged, [&](int) { ++notified; });
    store->enqueue(a, true, {0, 5});
    store->forget(a);
    EXPECT_TRUE(store->isStale(a));
    EXPECT_EQ(store->version(), 1);
    store->enqueue(b, true, {0, 5});
    store->enqueue(a, false, {});  // parked behind the stale run
    store->enqueue(a, true, {0, 7});  // replaces the parked one
    ASSERT_EQ(store->again().size(), 1u);
    EXPECT_EQ(store->again().at(a).content.end, 7);

    finishRun(a);
    EXPECT_EQ(store->version(), 1);  // the stale result counts for nothing
    EXPECT_FALSE(store->tags(a, 0));
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));
    ASSERT_EQ(store->queue().size(), 1u);  // parked request behind b
    EXPECT_EQ(store->queue()[0].path, a);
    EXPECT_EQ(store->working(), b);
    finishRun(b);
    finishRun(a);
    EXPECT_TRUE(store->tags(a, 0));
    EXPECT_EQ(store->version(), 3);
    EXPECT_EQ(notified, 3);

    // Forgetting during a run without a new request queues nothing; forgetting the unknown still counts.
    store->forget(a);
    std::filesystem::remove(store->cacheFile(a));
    store->enqueue(a, true, {0, 5});
    EXPECT_EQ(store->working(), a);
    store->forget(a);
    finishRun(a);
    EXPECT_TRUE(store->queue().empty());
    EXPECT_FALSE(store->working());
    store->forget("/never/seen.mov");
    EXPECT_EQ(store->version(), 6);
}

TEST_F(SceneTagStoreTest, NoResultAndBadCacheFiles) {
    const std::string& a = files[0];
    labeller.failing.insert(a);
    store->enqueue(a, true, {0, 5});
    finishRun(a);
    EXPECT_EQ(store->version(), 0);
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));
    labeller.failing.clear();
    store->enqueue(a, true, {0, 5});  // asked again: labelled again
    EXPECT_EQ(store->working(), a);
    finishRun(a);
    EXPECT_EQ(store->version(), 1);

    // A tag without "times" is no cache file: the file is labelled again and the file replaced.
    const std::string& b = files[1];
    std::filesystem::create_directories(store->cacheFolder());
    std::ofstream(store->cacheFile(b)) << R"({"tags":[{"name":"beach","confidence":0.87}]})";
    EXPECT_FALSE(store->tags(b, 0));
    store->enqueue(b, false, {});
    EXPECT_EQ(store->working(), b);
    finishRun(b);
    EXPECT_TRUE(SceneTagStore::decode(readWholeFile(store->cacheFile(b), 1 << 20).value()));

    // An empty list is a result and is saved as such; numbers that aren't finite are never written.
    EXPECT_EQ(SceneTagStore::encode(SceneTags{}), R"({"contentClock":true,"tags":[]})");
    EXPECT_FALSE(SceneTagStore::encode(SceneTags{{{"x", std::nan(""), {0}}}}));
    EXPECT_EQ(SceneTagStore::decode(R"({"tags":[{"name":"sunset","confidence":0.6,"times":[1.5]}],"more":1})"),
              (SceneTags{{{"sunset", 0.6, {1.5}}}}));
}

// Tags cached before frames were taken where a file's content is (no "contentClock") looked at a late
// file's empty lead-in (a frame at 6.25 s of a file whose content starts at 10 s): for such a file they are
// no tags, forgotten when held, and the file is labelled again; a file whose content starts at 0 keeps them.
TEST_F(SceneTagStoreTest, TagsCachedBeforeAreMadeAgainForALateFile) {
    const std::string &late = files[0], &fromZero = files[1];
    std::filesystem::create_directories(store->cacheFolder());
    for (const std::string& path : {late, fromZero})
        std::ofstream(store->cacheFile(path)) << R"({"tags":[{"name":"night","confidence":0.8,"times":[6.25]}]})";
    const SceneTags before{{{"night", 0.8, {6.25}}}};

    EXPECT_EQ(store->tags(fromZero, 0), before);
    store->enqueue(fromZero, true, {0, 14});
    EXPECT_FALSE(store->working()) << "kept: it counts the same either way";

    EXPECT_EQ(store->tags(late, 0), before) << "held while nothing says the file starts late";
    EXPECT_FALSE(store->sharedTags(late, 10)) << "forgotten once it does";
    EXPECT_FALSE(store->tags(late, 10)) << "and not read back from the old file";
    store->enqueue(late, true, {10, 14});
    EXPECT_EQ(store->working(), late);
    finishRun(late);
    EXPECT_EQ(store->tags(late, 10)->tags[0].name, "beach");
    bool old = true;
    ASSERT_TRUE(SceneTagStore::decode(readWholeFile(store->cacheFile(late), 1 << 20).value(), &old));
    EXPECT_FALSE(old) << "saved as the content's";
}

}  // namespace
}  // namespace lumivane::testsupport
