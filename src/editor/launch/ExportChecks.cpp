/*
 * Builds two fixed export settings and, when the command line names a folder, adds both jobs to
 * the model's export queue. The sound settings start from the video ones and override format,
 * height and codec, so a change to one of the other fields reaches both jobs.
 */
#include "editor/launch/ExportChecks.h"

#include "editor/EditorModel.h"
#include "editor/launch/LaunchRoutine.h"
#include "export/ExportQueue.h"

namespace lumivane {

ExportSettings queuedVideoSettings() {
    ExportSettings settings;
    settings.format = ExportSettings::Format::mp4;
    settings.height = 2160;
    settings.codec = ExportSettings::Codec::hevc;
    settings.quality = ExportSettings::Quality::high;
    settings.includeAudio = true;
    settings.loudness = std::nullopt;
    settings.shape = ExportSettings::Shape::original;
    settings.reframe = {0.5, 0.5};
    settings.rangeOnly = false;
    return settings;
}

ExportSettings queuedSoundSettings() {
    ExportSettings settings = queuedVideoSettings();
    settings.format = ExportSettings::Format::wav;
    settings.height = std::nullopt;
    settings.codec = ExportSettings::Codec::h264;
    return settings;
}

void queueExportsCheck(LaunchRoutine& routine) {
    const auto folder = routine.arguments().path("--queue-exports");
    // A missing switch and a switch without a value both end here, before the queue is touched.
    if (!folder) return;
    EditorModel& model = routine.model();
    model.exports().add(model.project(), model.media(), queuedVideoSettings(), *folder / "queued_4k.mp4");
    model.exports().add(model.project(), model.media(), queuedSoundSettings(), *folder / "queued.wav");
}

}  // namespace lumivane
