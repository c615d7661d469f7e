#include <gtest/gtest.h>

#include "media/AssetWorkQueue.h"

namespace lumivane {
namespace {

struct Job {
    Uuid id;
    int version = 0;
};

std::vector<Uuid> idsOf(const AssetWorkQueue<Job>& work) {
    std::vector<Uuid> ids;
    for (const Job& job : work.queue()) ids.push_back(job.id);
    return ids;
}

const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();

TEST(AssetWorkQueue, WorksOnOneAssetAtATimeInOrder) {
    AssetWorkQueue<Job> work;
    work.pushBack({a});
    work.pushBack({b});
    work.pushBack({c});
    ASSERT_EQ(work.takeNext()->id, a);
    EXPECT_FALSE(work.takeNext());  // busy
    EXPECT_TRUE(work.isWorkingOn(a));

    // To the front, in place of the queued request.
    work.pushFront({c, 2});
    EXPECT_EQ(idsOf(work), (std::vector<Uuid>{c, b}));
    EXPECT_EQ(work.queue().front().version, 2);

    EXPECT_TRUE(work.finish(a));
    EXPECT_EQ(work.takeNext()->id, c);
}

TEST(AssetWorkQueue, ForgettingDuringWorkThrowsTheResultAwayAndRequeuesWhatCameMeanwhile) {
    AssetWorkQueue<Job> work;
    work.pushBack({a});
    work.pushBack({b});
    work.takeNext();

    // Forget without a new request: the result goes, nothing comes back.
    work.forget(b);
    work.forget(a);
    EXPECT_TRUE(work.queue().empty());
    EXPECT_FALSE(work.finish(a));
    EXPECT_TRUE(work.stale().empty());
    EXPECT_TRUE(work.queue().empty());

    // Forget, ask again, forget again: the parked request survives the second forget and is queued once
    // the stale work ends.
    work.pushBack({a});
    work.takeNext();
    EXPECT_FALSE(work.parkIfStale({a, 1}));  // not stale yet
    work.forget(a);
    EXPECT_TRUE(work.parkIfStale({a, 2}));
    EXPECT_TRUE(work.parkIfStale({a, 3}));
    work.forget(a);
    EXPECT_EQ(work.again().count(a), 1u);
    EXPECT_FALSE(work.finish(a));
    ASSERT_EQ(work.queue().size(), 1u);
    EXPECT_EQ(work.queue().front().version, 3);
    EXPECT_TRUE(work.again().empty());
}

}  // namespace
}  // namespace lumivane
