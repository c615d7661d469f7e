#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "model/Uuid.h"
#include <unordered_set>

namespace lumivane {

// Id tests for passes over every clip of a large project, which edits make once per step: two words
// compared instead of sixteen bytes, and a few wanted ids compared in place instead of looked up.
//
// Thread contract: any thread; a UuidMatch reads its set, which must outlive it.
inline std::pair<std::uint64_t, std::uint64_t> uuidWords(const Uuid& id) {
    std::uint64_t low = 0, high = 0;
    std::memcpy(&low, id.bytes().data(), 8);
    std::memcpy(&high, id.bytes().data() + 8, 8);
    return {low, high};
}

inline bool sameUuid(const Uuid& a, const Uuid& b) { return uuidWords(a) == uuidWords(b); }

// Whether an id is one of a set's.
class UuidMatch {
public:
    explicit UuidMatch(const std::unordered_set<Uuid>& ids) : ids_(ids) {
        if (ids.size() > few) return;
        for (const Uuid& id : ids) words_.push_back(uuidWords(id));
    }
    bool operator()(const Uuid& id) const {
        if (ids_.size() > few) return ids_.count(id) != 0;
        const auto w = uuidWords(id);
        for (const auto& x : words_)
            if (x == w) return true;
        return false;
    }

private:
    static constexpr std::size_t few = 8;
    const std::unordered_set<Uuid>& ids_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> words_;
};

}  // namespace lumivane
