#pragma once

#include <string>

#include "model/Date.h"

namespace lumivane {

namespace MagicHistory {

// One typed request of the assistant's history.
struct Entry {
    std::string text;
    std::string tab;  // the agent tab it was typed in
    Date date;

    friend bool operator==(const Entry&, const Entry&) = default;
};

}  // namespace MagicHistory

}  // namespace lumivane
