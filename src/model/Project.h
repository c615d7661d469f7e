#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "model/CaptionTrack.h"
#include "model/Clip.h"
#include "model/MagicHistory.h"
#include "model/Marker.h"
#include "model/MediaAsset.h"
#include "model/MediaFolder.h"
#include "model/SharedList.h"
#include "model/Track.h"

namespace lumivane {

// Caption corrections keyed by the media asset's id.
using CaptionFixMap = Shared<std::map<Uuid, SharedList<CaptionFix>>>;

// The document: one plain value. Copies are cheap (the lists share storage until written), and
// two projects are equal exactly when every field is.
struct Project {
    std::int64_t width = 1920;
    std::int64_t height = 1080;
    double fps = 30;
    bool settingsLocked = false;
    SharedList<Track> videoTracks;  // V1 first
    SharedList<Track> audioTracks;  // A1 first
    SharedList<Clip> clips;         // every clip of every track
    SharedList<MediaAsset> assets;
    std::optional<std::string> exportName;
    std::optional<std::string> exportDir;
    std::optional<SharedList<Marker>> markers;  // nil and empty both mean none, yet differ as values
    std::optional<double> inPoint;
    std::optional<double> outPoint;
    std::optional<SharedList<MagicHistory::Entry>> magicHistory;
    std::optional<CaptionTrack> captions;
    std::optional<CaptionFixMap> captionFixes;
    std::optional<SharedList<MediaFolder>> folders;
    std::optional<SharedList<std::string>> hiddenMedia;

    // The default new project: 1920x1080 at 30 fps with two video and two audio tracks.
    Project();

    friend bool operator==(const Project&, const Project&) = default;
};

}  // namespace lumivane
