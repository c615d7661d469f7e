#pragma once

#include <string>
#include <vector>

#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/prefs/Preferences.h"
#include "platform/TempFolder.h"

namespace lumivane::testsupport {

// An editor whose preferences live in a folder of its own, for tests that need the editor's state
// (selection, playhead, media, settings) but no clocks of their own.
struct ScratchEditor {
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    EditorModel editor{setup(preferences)};

private:
    static EditorSetup setup(Preferences& preferences) {
        EditorSetup s;
        s.preferences = &preferences;
        s.arguments = std::vector<std::string>{"lumivane"};
        return s;
    }
};

}  // namespace lumivane::testsupport
