#pragma once

#include <QWidget>

#include <filesystem>

#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/prefs/Preferences.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

// The show benchmarks' folder.
const std::filesystem::path& benchFolder();

// A 1480 × 940 window over a 2,000-clip, 8-track sample project, its timeline canvas below.
struct ShowBench {
    Preferences prefs;
    EditorModel editor;
    QWidget window;
    TimelineCanvas* canvas = nullptr;

    static EditorSetup setupWith(Preferences& prefs) {
        EditorSetup setup;
        setup.preferences = &prefs;
        setup.arguments = {"lumivane", "--selftest"};
        return setup;
    }
    explicit ShowBench(const char* prefsName);
};

}  // namespace lumivane
