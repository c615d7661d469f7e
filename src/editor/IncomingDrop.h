#pragma once

#include <filesystem>
#include <set>
#include <vector>

#include "model/Uuid.h"
#include "platform/files/FilePromise.h"

namespace lumivane {

// One open drop of promised files, shared by the deliveries of its promises and by its time-out.
// Main thread only.
struct IncomingDrop {
    Uuid id;
    std::vector<Uuid> items;          // its incoming items, in order
    int remaining = 0;                // files still expected; below 0 for files arriving after the time-out
    int failures = 0;
    std::vector<Uuid> received;       // assets imported from its files so far
    std::set<Uuid> taken;             // items an arrival has taken over
    std::filesystem::path staging;    // where the files are written
    std::filesystem::path destination;  // where they are kept
    bool finished = false;
};

}  // namespace lumivane
