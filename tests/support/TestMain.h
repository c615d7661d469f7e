#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/dispatch/DispatchQueue.h"

namespace lumivane::testsupport {

// The body of the test mains: tests run with an event loop (and fonts and pictures, for the drawing
// roles) in an application of type `App`, and keep every cache and setting in a folder of their own.
//
// The process ends without running static destructors: background queues made for a test may still
// be finishing work then, and their teardown order against Qt's is not what a test checks. Under the
// sanitizers it ends normally, so that the leak checker runs and the teardown is checked too.
template <class App>
int runTests(int argc, char** argv) {
    int result = 1;
    std::filesystem::path home;
    {
        TempFolder folder;
        home = folder.path();
        ::setenv("LUMIVANE_HOME", home.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        ::setenv("LUMIVANE_AUDIO", "silent", 0);  // the silent sound output: same timing, no device needed
        App app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
#ifdef LUMIVANE_SANITIZE
        // Work queued by the tests ends before the home folder and the application object go.
        DispatchQueue::finishAll();
#endif
        std::fflush(stdout);
        std::fflush(stderr);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
#ifndef LUMIVANE_SANITIZE
        std::_Exit(result);
#endif
    }
    return result;
}

}  // namespace lumivane::testsupport
