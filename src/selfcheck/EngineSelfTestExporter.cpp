#include "selfcheck/EngineSelfTestExporter.h"

namespace lumivane {

void EngineSelfTestExporter::start(const Project& project, MediaStore& media, const SelfTestExportSettings& settings,
                                   const std::filesystem::path& destination) {
    exporter_.exportTo(project, media, settingsFor(settings), destination);
}

SelfTestExporter::State EngineSelfTestExporter::state() const {
    const Exporter::State& state = exporter_.state();
    switch (state.kind) {
    case Exporter::State::Kind::done: return {State::Kind::done, state.url.string()};
    case Exporter::State::Kind::failed: return {State::Kind::failed, state.message};
    case Exporter::State::Kind::idle: return {State::Kind::idle, {}};
    case Exporter::State::Kind::running: return {State::Kind::running, {}};
    }
    return {};
}

void EngineSelfTestExporter::cancel() {
    if (Exporter::Job* job = exporter_.job()) job->cancel();
    exporter_.measuringCancelled = true;
}

ExportSettings EngineSelfTestExporter::settingsFor(const SelfTestExportSettings& settings) {
    using In = SelfTestExportSettings;
    ExportSettings out;
    out.format = settings.format == In::Format::wav ? ExportSettings::Format::wav : ExportSettings::Format::mp4;
    out.height = settings.height;
    out.codec = settings.codec == In::Codec::hevc ? ExportSettings::Codec::hevc : ExportSettings::Codec::h264;
    out.quality = settings.quality == In::Quality::web ? ExportSettings::Quality::web : ExportSettings::Quality::high;
    out.includeAudio = settings.includeAudio;
    out.loudness = settings.loudness;
    switch (settings.shape) {
    case In::Shape::original: out.shape = ExportSettings::Shape::original; break;
    case In::Shape::vertical: out.shape = ExportSettings::Shape::vertical; break;
    case In::Shape::square: out.shape = ExportSettings::Shape::square; break;
    case In::Shape::portrait: out.shape = ExportSettings::Shape::portrait; break;
    }
    out.reframe = {settings.reframeX, settings.reframeY};
    out.rangeOnly = settings.rangeOnly;
    return out;
}

}  // namespace lumivane
