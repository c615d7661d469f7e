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
    store->enqueue(a, true, 5);
    store->enqueue(b, false, 0);
    store->enqueue(c, true, 3);
    store->enqueue(b, false, 0);  // already queued
    store->enqueue(a, true, 5);   // working
    EXPECT_EQ(store->working(), a);
    ASSERT_EQ(store->queue().size(), 2u);
    EXPECT_EQ(store->queue()[0].path, b);

    finishRun(a);
    EXPECT_EQ(store->version(), 1);
    EXPECT_EQ(store->tags(a)->tags[1].name, "video");
    const std::string saved = readWholeFile(store->cacheFile(a), 1 << 20).value();
    EXPECT_EQ(SceneTagStore::decode(saved), store->tags(a));
    EXPECT_EQ(store->cacheFile(a).filename().string().substr(0, 2), "a-");
    EXPECT_TRUE(store->cacheFile(a).string().ends_with("-3.json"));

    store->enqueue(a, true, 5);  // known: nothing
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
    fresh.enqueue(b, false, 0);
    EXPECT_FALSE(fresh.working());
    EXPECT_EQ(fresh.tags(b), store->tags(b));
    EXPECT_EQ(fresh.version(), 0);

    // Shared reads hand out the one kept copy, read from the cache once.
    const auto shared = fresh.sharedTags(c);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, *store->tags(c));
    EXPECT_EQ(fresh.sharedTags(c), shared);
    EXPECT_FALSE(fresh.sharedTags("/nowhere/never.mov"));
}

TEST_F(SceneTagStoreTest, ForgetDuringRunParksAndDropsTheResult) {
    const std::string &a = files[0], &b = files[1];
    int notified = 0;
    QObject::connect(store.get(), &SceneTagStore::versionChanged, [&](int) { ++notified; });
    store->enqueue(a, true, 5);
    store->forget(a);
    EXPECT_TRUE(store->isStale(a));
    EXPECT_EQ(store->version(), 1);
    store->enqueue(b, true, 5);
    store->enqueue(a, false, 0);  // parked behind the stale run
    store->enqueue(a, true, 7);   // replaces the parked one
    ASSERT_EQ(store->again().size(), 1u);
    EXPECT_EQ(store->again().at(a).duration, 7);

    finishRun(a);
    EXPECT_EQ(store->version(), 1);  // the stale result counts for nothing
    EXPECT_FALSE(store->tags(a));
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));
    ASSERT_EQ(store->queue().size(), 1u);  // parked request behind b
    EXPECT_EQ(store->queue()[0].path, a);
    EXPECT_EQ(store->working(), b);
    finishRun(b);
    finishRun(a);
    EXPECT_TRUE(store->tags(a));
    EXPECT_EQ(store->version(), 3);
    EXPECT_EQ(notified, 3);

    // Forgetting during a run without a new request queues nothing; forgetting the unknown still counts.
    store->forget(a);
    std::filesystem::remove(store->cacheFile(a));
    store->enqueue(a, true, 5);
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
    store->enqueue(a, true, 5);
    finishRun(a);
    EXPECT_EQ(store->version(), 0);
    EXPECT_FALSE(std::filesystem::exists(store->cacheFile(a)));
    labeller.failing.clear();
    store->enqueue(a, true, 5);  // asked again: labelled again
    EXPECT_EQ(store->working(), a);
    finishRun(a);
    EXPECT_EQ(store->version(), 1);

    // A tag without "times" is no cache file: the file is labelled again and the file replaced.
    const std::string& b = files[1];
    std::filesystem::create_directories(store->cacheFolder());
    std::ofstream(store->cacheFile(b)) << R"({"tags":[{"name":"beach","confidence":0.87}]})";
    EXPECT_FALSE(store->tags(b));
    store->enqueue(b, false, 0);
    EXPECT_EQ(store->working(), b);
    finishRun(b);
    EXPECT_TRUE(SceneTagStore::decode(readWholeFile(store->cacheFile(b), 1 << 20).value()));

    // An empty list is a result and is saved as such; numbers that aren't finite are never written.
    EXPECT_EQ(SceneTagStore::encode(SceneTags{}), R"({"tags":[]})");
    EXPECT_FALSE(SceneTagStore::encode(SceneTags{{{"x", std::nan(""), {0}}}}));
    EXPECT_EQ(SceneTagStore::decode(R"({"tags":[{"name":"sunset","confidence":0.6,"times":[1.5]}],"more":1})"),
              (SceneTags{{{"sunset", 0.6, {1.5}}}}));
}

}  // namespace
}  // namespace lumivane::testsupport
