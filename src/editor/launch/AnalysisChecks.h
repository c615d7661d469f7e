#pragma once

#include <optional>
#include <string>

#include "analysis/SceneTags.h"
#include "analysis/Transcript.h"
#include "editor/launch/LaunchTask.h"

namespace lumivane {

class LaunchRoutine;

// The analysis checks of the switch chain (places 16 and 17; LaunchRoutine gives the order). Each reads
// its own switch, does nothing without it, and holds the chain until its work has returned. The work
// blocks, so it runs on the launch checks' background queue while the interface goes on.
//
//  16 "--scenes" file       the file's length (5 s when it can't be read), then the scene tags the
//                           program's labelling keeps and every label the classifier gave; one block:
//                           "SCENES kept: <name> <confidence>, …" ("-" without a result)
//                           "SCENES all: <name> 0.91, …"
//  17 "--transcribe" file   the file transcribed with the transcript store's recogniser, timed:
//                           "TRANSCRIBE %.1fs [<language>] %.2f-%.2f <word> | …", or, without the speech
//                           model (at once, nothing awaited), for a file that can't be transcribed and
//                           for one without sound, "TRANSCRIBE %.1fs [-] nil"
//
// Thread contract: main thread only.
LaunchTask scenesCheck(LaunchRoutine& routine);
LaunchTask transcribeCheck(LaunchRoutine& routine);

// The two SCENES lines: confidences in their shortest decimal form (0.6, 0.8345).
std::string scenesReport(const std::optional<SceneTags>& kept, const std::string& all);
// The TRANSCRIBE line.
std::string transcribeReport(double seconds, const std::optional<Transcript>& transcript);

}  // namespace lumivane
