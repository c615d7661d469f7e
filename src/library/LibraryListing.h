#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/Transcript.h"
#include "editor/MediaPick.h"
#include "editor/MediaTree.h"
#include "library/LibrarySearch.h"
#include "model/Project.h"

namespace lumivane {

// What the library panel lists, derived from the editor's state and the typed search; nothing of it is
// stored. Display order: the shown folders, then the shown assets in the project's order, then the
// incoming files (only at the top level and only while not searching).
//
//     top level, no search:  [folder A, folder B, asset 1, asset 2, incoming x]
//     inside A, "dog":       [asset of A or below whose name or tags say dog]
//
// The open folder is the editor's mediaFolder only while the tree has it; otherwise the top level is
// shown and the editor's value is left alone. Widget-free; main thread.
struct LibraryListing {
    struct Item {
        MediaAsset asset;
        std::optional<Transcript::Snippet> snippet;  // where the first phrase is said
        std::optional<std::string> place;           // the folder's title, for assets below the open folder
    };

    MediaTree tree;
    std::optional<std::string> openFolder;
    LibrarySearch search;
    std::vector<std::string> folders;
    std::vector<Item> assets;
    std::vector<Uuid> incoming;
    std::optional<MediaFolder> missingRoot;  // the open folder's root, when it is not a directory on disk
    std::vector<MediaPick> order;
    bool emptyLibrary = false;  // no assets in the project, no folder shown and nothing incoming

    static LibraryListing derive(const Project& project, const std::optional<std::string>& mediaFolder,
                                 const std::vector<Uuid>& incomingFiles, const std::string& typed,
                                 const LibrarySearch::Sources& sources, LibrarySearch::WordCache* cache = nullptr);

    // Nothing listed for a search: the line under the listing shows.
    bool showsNoMatch() const { return search.searching() && folders.empty() && assets.empty(); }
    const Item* asset(const Uuid& id) const;
};

}  // namespace lumivane
