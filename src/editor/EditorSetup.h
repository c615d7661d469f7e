#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/qnamespace.h>

#include "model/Date.h"

namespace lumivane {

class AudioDevice;
class EditorDialogs;
class ExportQueue;
class Preferences;
class Transcripts;
struct LaunchHooks;

// What an EditorModel is made with. Every member has a default that the program uses; tests and the
// self-test pass their own (a preference file of their own, dialogs that answer by script, clocks
// they move by hand, shorter delays).
struct EditorSetup {
    Preferences* preferences = nullptr;            // none: Preferences::shared()
    std::shared_ptr<EditorDialogs> dialogs;         // none: QtEditorDialogs
    std::optional<std::vector<std::string>> arguments;  // none: the process's own arguments
    std::function<double()> hostTime;               // monotonic seconds; none: the steady clock
    // The sound output playback goes to; none: the program's one (or, with a hostTime of the caller's, a
    // silent output on that clock).
    std::shared_ptr<AudioDevice> audioDevice;
    std::function<Date()> now;                      // wall-clock time; none: Date::now
    std::function<bool()> openedAtLaunch;           // documents arrived while launching; none: never
    std::function<bool()> mouseButtonsHeld;         // a mouse button is down now; none: the application's
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;  // held now; none: the application's
    // When set, the editor runs its launch routine (LaunchRoutine) once the event loop runs, with these
    // hooks; none: no launch routine (tests of other things, the self-test's editors).
    std::shared_ptr<const LaunchHooks> launch;
    // Makes the editor's export queue; none: a queue on the program's own exporter.
    std::function<std::unique_ptr<ExportQueue>()> makeExports;
    // The transcript store the editor's captions are made from and ask for transcripts in, living
    // longer than the editor; none: Transcripts::shared().
    Transcripts* transcripts = nullptr;

    std::chrono::milliseconds autosaveInterval{1000};  // the autosave tick
    std::chrono::milliseconds liveEditEndDelay{800};   // a gesture ends this long after its last step
    std::chrono::milliseconds settleDelay{90};         // exact frame after scrubbing or skimming
    std::chrono::milliseconds diskSettleDelay{1000};   // a changed file must hold still this long to reload
    std::chrono::milliseconds incomingTimeout{600000};  // a drop of promised files is given up after this
    std::chrono::milliseconds viewerSwitchSettle{300};  // the exact seek after the full-screen viewer switches
    // How long a window must stay out of full screen, after the window system took it out, before the
    // full-screen viewer ends with it (window managers pass through other states on the way in).
    std::chrono::milliseconds fullScreenExitSettle{200};
};

}  // namespace lumivane
