#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assistant/LocalPointed.h"
#include "support/TimelineSketch.h"

namespace lumivane::testsupport {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Ids with 1, 2, 3 … in their last bytes, in turn: two runs given a fresh counter make the same ids.
inline LocalPointed::NewID countingIDs() {
    return [n = std::uint32_t{0}]() mutable {
        ++n;
        Uuid::Bytes b{};
        b[6] = 0x40;
        b[8] = 0x80;
        b[12] = static_cast<std::uint8_t>(n >> 24);
        b[13] = static_cast<std::uint8_t>(n >> 16);
        b[14] = static_cast<std::uint8_t>(n >> 8);
        b[15] = static_cast<std::uint8_t>(n);
        return Uuid(b);
    };
}

// The pointed planner's outcome, having checked that it left the project alone and based its plan on it.
inline std::optional<LocalPointed::Outcome> pointed(const Project& project, const char* request,
                                                    const LocalRecipe& recipe = {},
                                                    const MagicPointers& pointers = {}) {
    const Project before = project;
    std::optional<LocalPointed::Outcome> outcome =
        LocalPointed::run(q(request), recipe, pointers, project, countingIDs());
    EXPECT_EQ(project, before) << request;
    if (outcome && outcome->plan) {
        EXPECT_EQ(outcome->plan->base, project) << request;
    }
    return outcome;
}

// The reply of an outcome, or "(none)" without one.
inline std::string said(const std::optional<LocalPointed::Outcome>& outcome) {
    return outcome ? outcome->said : "(none)";
}

// The project the outcome's plan leads to, task by task at full progress; the project itself when the
// outcome has no plan.
inline Project result(const Project& project, const std::optional<LocalPointed::Outcome>& outcome) {
    return outcome && outcome->plan ? applied(*outcome->plan) : project;
}

// The card labels of the outcome's plan, task by task; none without a plan.
inline std::vector<std::string> cardsOf(const std::optional<LocalPointed::Outcome>& outcome) {
    std::vector<std::string> cards;
    if (outcome && outcome->plan)
        for (const MagicTask& task : outcome->plan->tasks) cards.push_back(task.edit.cardLabel());
    return cards;
}

inline LocalRecipe withSpeed(double speed) {
    LocalRecipe r;
    r.speed = speed;
    return r;
}
inline LocalRecipe withLook(const std::string& look) {
    LocalRecipe r;
    r.look = look;
    return r;
}

}  // namespace lumivane::testsupport
