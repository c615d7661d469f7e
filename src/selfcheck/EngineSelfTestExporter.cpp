/*
 * Passes start and cancel straight to the engine exporter and translates its state afresh on every
 * request, so no second copy of the state is kept here that could fall behind.
 */
#include "selfcheck/EngineSelfTestExporter.h"

namespace lumivane {

EngineSelfTestExporter::EngineSelfTestExporter(Exporter::Services services) : exporter_(std::move(services)) {}

void EngineSelfTestExporter::start(const Project& project, MediaStore& media, const ExportSettings& settings,
                                   const std::filesystem::path& destination) {
    exporter_.exportTo(project, media, settings, destination);
}

SelfTestExporter::State EngineSelfTestExporter::state() const {
    // The text beside the kind is the exported file's location for done and the error message for
    // failed; idle and running carry none.
    const Exporter::State& state = exporter_.state();
    switch (state.kind) {
    case Exporter::State::Kind::done: return {State::Kind::done, state.url.string()};
    case Exporter::State::Kind::failed: return {State::Kind::failed, state.message};
    case Exporter::State::Kind::idle: return {State::Kind::idle, {}};
    case Exporter::State::Kind::running: return {State::Kind::running, {}};
    }
    return {};
}

void EngineSelfTestExporter::cancel() { exporter_.cancel(); }

}  // namespace lumivane
