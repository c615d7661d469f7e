#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "model/Project.h"
#include "model/ProjectQueries.h"

namespace lumivane {

// Media whose file is gone, as every caller sees it: the library and the tool server mark such items,
// and an export that uses them says where it comes out black or silent. An item is missing when the
// file the editor would play for it (its converted copy when it has one) is not on disk.
//
// These read the disk (one look per item); they run on the caller's thread.

struct MissingMedia {
    MediaAsset asset;
    // Where its clips lie on the timeline, in time order, overlapping and touching spans joined.
    std::vector<TimeRange> spans;
};

bool isMissingOnDisk(const MediaAsset& asset);
// The library items that clips of the project use and whose files are gone, in library order.
std::vector<MissingMedia> missingMediaIn(const Project& project);
// Their ids alone.
UuidSet missingAssetIDs(const Project& project);
// What an export of the project loses to them, in a sentence naming each file and its spans in seconds:
// "b.mp4 is missing, so the export is black or silent at 6–14 s."; empty when nothing is missing.
std::string missingMediaSentence(const std::vector<MissingMedia>& missing);

// The files that missing items may take in place of their own during one pass over them: never a file
// that an item of the project already uses, nor one that an item took earlier in the pass. Cards and
// phones repeat names (C0001, IMG_0001), so a name alone never makes a file an item's.
class FileClaims {
public:
    // What the project's items use when the pass begins.
    explicit FileClaims(const Project& project);
    bool isFree(const std::string& path) const { return !taken_.count(path); }
    void claim(const std::string& path) { taken_.insert(path); }

private:
    std::unordered_set<std::string> taken_;
};

}  // namespace lumivane
