#pragma once

#include <string>
#include <optional>
#include <unordered_map>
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
// that an item of the project already uses, nor one that an item of another old file took earlier in
// the pass. Cards and phones repeat names (C0001, IMG_0001), so a name alone never makes a file an
// item's. Items that pointed at one old file (a second item located at the first's file on purpose)
// stay together: the file given to one of them is free for the others.
class FileClaims {
public:
    // What the project's items use when the pass begins.
    explicit FileClaims(const Project& project);
    // Whether an item whose file was oldFile may take path.
    bool isFreeFor(const std::string& path, const std::string& oldFile) const;
    // path goes to the items of oldFile, even when an item uses it already.
    void claim(const std::string& path, const std::string& oldFile) { taken_[path] = oldFile; }

private:
    // Per file: the old file whose items it was given to; none when an item used it from the start.
    std::unordered_map<std::string, std::optional<std::string>> taken_;
};

}  // namespace lumivane
