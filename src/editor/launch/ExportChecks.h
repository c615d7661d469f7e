#pragma once

#include "export/ExportSettings.h"

namespace lumivane {

class LaunchRoutine;

// The queued exports check of the switch chain (place 27): "--queue-exports" folder queues two exports
// of the open project into the editor's export queue, in this order, and the chain goes on at once:
//   "queued_4k.mp4"   HEVC video 2160 pixels high, high quality, with sound, as mixed, original shape
//   "queued.wav"      the sound, as mixed
// The folder is taken as it is (nothing makes it); what happens to files already there, or to a folder
// that can't be written, is the export queue's business. No report line.
//
// Thread contract: main thread only.
void queueExportsCheck(LaunchRoutine& routine);

// The settings of the two jobs.
ExportSettings queuedVideoSettings();
ExportSettings queuedSoundSettings();

}  // namespace lumivane
