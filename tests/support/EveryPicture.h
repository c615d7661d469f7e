#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/av/ForwardVideoReader.h"

namespace lumivane::testsupport {

// Every picture of the first track of a clip as BGRA at its own size, decoded from the start one after
// another, by picture number at `rate` pictures a second.
inline std::map<int, av::VideoFrame> everyPicture(const std::string& path, int rate) {
    std::map<int, av::VideoFrame> pictures;
    auto reader = av::ForwardVideoReader::open(path, 0, av::VideoOutput{});
    EXPECT_TRUE(reader) << path;
    if (!reader) return pictures;
    while (auto time = (*reader)->next()) {
        if (!*time) break;
        av::VideoFrame picture;
        EXPECT_TRUE((*reader)->picture(picture));
        pictures[static_cast<int>(std::lround(**time * rate))] = picture;
    }
    return pictures;
}

}  // namespace lumivane::testsupport
