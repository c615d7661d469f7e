#include "agents/tools/MCPTools.h"

#include <functional>
#include <map>

#include "agents/tools/MCPCaptionsTool.h"
#include "agents/tools/MCPCuttingTools.h"
#include "agents/tools/MCPExportTools.h"
#include "agents/tools/MCPGradeTool.h"
#include "agents/tools/MCPInspectionTools.h"
#include "agents/tools/MCPLibraryTools.h"
#include "agents/tools/MCPPlacementTools.h"
#include "agents/tools/MCPPictureTools.h"
#include "agents/tools/MCPPlaybackTools.h"
#include "agents/tools/MCPProjectTools.h"
#include "agents/tools/MCPSequenceTools.h"
#include "agents/tools/MCPSpeedSoundTools.h"
#include "agents/tools/MCPToolCatalogue.h"
#include "agents/tools/MCPTransformTools.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

MCPToolRegistry::Handler pending(std::string name) {
    return Frame::direct([name](MCPToolContext&) -> MCPContent { refuse(name + " isn't available in this build yet."); });
}

std::map<std::string, MCPToolRegistry::Handler> handlers(const MCPToolSeams* seams) {
    return {
        {"get_project", Frame::direct(MCPProjectTools::getProjectTool)},
        {"list_looks", Frame::direct(MCPProjectTools::listLooks)},
        {"add_clip", Frame::edits(MCPPlacementTools::addClip)},
        {"add_title", Frame::edits(MCPPlacementTools::addTitle)},
        {"add_solid", Frame::edits(MCPPlacementTools::addSolid)},
        {"set_solid_color", Frame::edits(MCPPlacementTools::setSolidColor)},
        {"duplicate_clip", Frame::edits(MCPPlacementTools::duplicateClip)},
        {"delete_clips", Frame::edits(MCPPlacementTools::deleteClips)},
        {"move_clip", Frame::edits(MCPCuttingTools::moveClip)},
        {"trim_clip", Frame::edits(MCPCuttingTools::trimClip)},
        {"split_clip", Frame::edits(MCPCuttingTools::splitClip)},
        {"detach_audio", Frame::edits(MCPCuttingTools::detachAudio)},
        {"freeze_frame", Frame::edits([](MCPToolContext& c) { return MCPCuttingTools::freezeFrame(c); })},
        {"reverse_clip", Frame::edits(MCPCuttingTools::reverseClip)},
        {"set_speed", Frame::edits(MCPSpeedSoundTools::setSpeed)},
        {"set_speed_ramp", Frame::edits(MCPSpeedSoundTools::setSpeedRamp)},
        {"set_audio", Frame::edits(MCPSpeedSoundTools::setAudio)},
        {"set_transition", Frame::edits(MCPSpeedSoundTools::setTransition)},
        {"set_grade", Frame::edits(MCPGradeTool::setGrade)},
        {"set_transform", Frame::edits(MCPTransformTools::setTransform)},
        {"set_title_style", Frame::edits(MCPTransformTools::setTitleStyle)},
        {"add_track", Frame::changing(MCPSequenceTools::addTrack)},
        {"set_sequence", Frame::changing(MCPSequenceTools::setSequence)},
        {"set_marker", Frame::edits(MCPSequenceTools::setMarker)},
        {"delete_markers", Frame::edits(MCPSequenceTools::deleteMarkers)},
        {"set_in_out", Frame::edits(MCPSequenceTools::setInOut)},
        {"set_track", Frame::edits(MCPSequenceTools::setTrack)},
        {"playback", Frame::direct(MCPPlaybackTools::playback)},
        {"history", Frame::changing(MCPPlaybackTools::history)},
        {"save_project", Frame::changing(MCPPlaybackTools::saveProject)},
        {"auto_edit", Frame::waiting([seams](MCPToolContext c) { return MCPPlaybackTools::autoEdit(std::move(c), seams); })},
        {"export", Frame::waiting([seams](MCPToolContext c) { return MCPExportTools::exportTool(std::move(c), seams); })},
        {"export_status", Frame::direct(MCPExportTools::exportStatus)},
        {"list_media", Frame::direct(MCPLibraryTools::listMedia)},
        {"search_media", Frame::direct(MCPLibraryTools::searchMedia)},
        {"set_captions", Frame::waiting([seams](MCPToolContext c) { return MCPCaptionsTool::setCaptions(std::move(c), seams); })},
        {"analyze_media", Frame::waiting([seams](MCPToolContext c) { return MCPInspectionTools::analyzeMedia(std::move(c), seams); })},
        {"get_transcript", Frame::waiting([seams](MCPToolContext c) { return MCPInspectionTools::getTranscript(std::move(c), seams); })},
        {"import_media", Frame::waiting(MCPLibraryTools::importMedia)},
        {"download_media", Frame::waiting([seams](MCPToolContext c) { return MCPLibraryTools::downloadMedia(std::move(c), seams); })},
        {"note_media", Frame::direct(MCPLibraryTools::noteMedia)},
        {"look_at_media", Frame::waiting(MCPPictureTools::lookAtMedia)},
        {"get_frame", Frame::waiting(MCPPictureTools::getFrame)},
    };
}

}  // namespace

bool MCPTools::isPending(std::string_view tool) {
    return !handlers(&MCPToolSeams::shared()).contains(std::string(tool));
}

void MCPTools::registerAll(MCPToolRegistry& registry, const MCPToolSeams* seams) {
    if (!seams) seams = &MCPToolSeams::shared();
    auto table = handlers(seams);
    for (auto& entry : MCPToolCatalogue::toolList()) {
        const std::string name = entry["name"].get<std::string>();
        const auto handler = table.find(name);
        registry.add(std::move(entry), handler != table.end() ? std::move(handler->second) : pending(name));
    }
}

}  // namespace lumivane
