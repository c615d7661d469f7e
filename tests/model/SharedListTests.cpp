/*
 * Copies of a SharedList share their storage until one is written, and these tests check what a
 * write separates and what stays shared. Most make a copy, change it, then look at both the values
 * and the sharing, since equal values alone would not reveal an unneeded clone.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/SharedList.h"

namespace lumivane {
namespace {

struct Item {
    int key = 0;
    double value = 0;
    // The default comparison uses == on the double, so an Item holding NaN is not equal even to
    // itself; the equality test below depends on this.
    friend bool operator==(const Item&, const Item&) = default;
};

// Each call builds a new list, so comparing two samples compares their elements rather than shared
// storage.
SharedList<Item> sample() { return SharedList<Item>{{1, 1.5}, {2, 2.5}, {3, 3.5}}; }

TEST(SharedList, WritingACopyClonesOnlyTheWrittenElement) {
    SharedList<Item> original = sample();
    SharedList<Item> copy = original;
    EXPECT_TRUE(copy.sharesStorageWith(original));

    copy.edit(1).value = 9;
    EXPECT_FALSE(copy.sharesStorageWith(original));
    EXPECT_EQ(original[1].value, 2.5);
    EXPECT_EQ(copy[1].value, 9);
    EXPECT_TRUE(copy.sharesElementWith(original, 0));
    EXPECT_FALSE(copy.sharesElementWith(original, 1));
    EXPECT_TRUE(copy.sharesElementWith(original, 2));
    EXPECT_NE(copy, original);
}

TEST(SharedList, StructuralChangesLeaveTheOriginalAlone) {
    SharedList<Item> original = sample();
    SharedList<Item> copy = original;
    copy.push_back({4, 4.5});
    copy.erase(0);
    copy.insert(0, {0, 0.5});
    // The keys go from 1 2 3 4 to 2 3 4, then 0 2 3 4; this removes one, and the descending sort
    // gives 4 3 0.
    EXPECT_EQ(copy.removeIf([](const Item& i) { return i.key == 2; }), 1u);
    copy.sort([](const Item& a, const Item& b) { return a.key > b.key; });
    EXPECT_EQ(original, sample());
    std::vector<int> keys;
    for (const Item& i : copy) keys.push_back(i.key);
    EXPECT_EQ(keys, (std::vector<int>{4, 3, 0}));
    EXPECT_EQ(copy.removeIf([](const Item&) { return false; }), 0u);
}

TEST(SharedList, EditWhereTouchesOnlyMatchingElements) {
    SharedList<Item> original = sample();
    SharedList<Item> copy = original;
    copy.editWhere([](const Item& i) { return i.key >= 2; }, [](Item& i) { i.value *= 2; });
    EXPECT_TRUE(copy.sharesElementWith(original, 0));
    EXPECT_EQ(copy[1].value, 5);
    EXPECT_EQ(copy[2].value, 7);
    // The pointer leads to the list's own element, and is null when nothing matches.
    Item* found = copy.editFirst([](const Item& i) { return i.key == 3; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 7);
    EXPECT_EQ(copy.editFirst([](const Item& i) { return i.key == 99; }), nullptr);
}

TEST(SharedList, EqualityComparesElementsUnlessShared) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SharedList<Item> a{{1, nan}};
    SharedList<Item> copy = a;
    SharedList<Item> rebuilt{{1, nan}};
    EXPECT_EQ(a, copy);      // shared storage: equal without looking inside
    EXPECT_NE(a, rebuilt);   // fresh elements: a NaN equals nothing
    EXPECT_EQ(sample(), sample());
    EXPECT_EQ(SharedList<Item>{}, SharedList<Item>(std::vector<Item>{}));
    EXPECT_NE(sample(), SharedList<Item>({{1, 1.5}, {2, 2.5}}));
}

}  // namespace
}  // namespace lumivane
