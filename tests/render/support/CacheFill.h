#pragma once

#include <cstddef>

#include <gtest/gtest.h>

namespace lumivane::testsupport {

// Adds new entries to a cache that empties itself once it is full, store(0), store(1), …, until its
// count drops; returns the largest count it reached (0 when it never emptied within `cap` + 2 stores,
// or a store failed). `store(n)` must add one new entry and return whether it did.
template <class Store, class Count>
std::size_t fillUntilEmptied(Store store, Count count, std::size_t cap) {
    std::size_t previous = count();
    for (std::size_t n = 0; n < cap + 2; ++n) {
        if (!store(n)) {
            ADD_FAILURE() << "store " << n << " failed";
            return 0;
        }
        const std::size_t now = count();
        if (now < previous) return previous;
        previous = now;
    }
    return 0;
}

}  // namespace lumivane::testsupport
