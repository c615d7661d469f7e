#pragma once

#include <memory>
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
        std::shared_ptr<const MediaAsset> asset;  // the project's own, shared (an edit copies it first)
        std::optional<std::string> place;  // the folder's title, for assets below the open folder
    };

    std::shared_ptr<const MediaTree> sharedTree;
    std::optional<std::string> openFolder;
    LibrarySearch search;
    std::vector<std::string> folders;
    std::vector<Item> assets;
    std::vector<Uuid> incoming;
    std::optional<MediaFolder> missingRoot;  // the open folder's root, when it is not a directory on disk
    std::vector<MediaPick> order;
    bool emptyLibrary = false;  // no assets in the project, no folder shown and nothing incoming

    // `tree`, when given, is the tree of this project's assets and folders (kept from an earlier
    // derivation while they are unchanged); otherwise it is made here.
    static LibraryListing derive(const Project& project, const std::optional<std::string>& mediaFolder,
                                 const std::vector<Uuid>& incomingFiles, const std::string& typed,
                                 const LibrarySearch::Sources& sources, LibrarySearch::Cache* cache = nullptr,
                                 std::shared_ptr<const MediaTree> tree = nullptr);

    const MediaTree& tree() const { return *sharedTree; }
    // Nothing listed for a search: the line under the listing shows.
    bool showsNoMatch() const { return search.searching() && folders.empty() && assets.empty(); }
    const Item* asset(const Uuid& id) const;
    // Listed assets show where the first phrase is said in them while the search has phrases.
    bool showsSnippets() const { return !search.phrases().empty(); }
    // Where the first phrase is said in the listed asset `item` (an index into assets), or none: looked
    // up when first asked, which is when the item is first drawn, then kept.
    const std::optional<Transcript::Snippet>& snippet(std::size_t item) const;

    LibrarySearch::Sources sources;
    mutable std::vector<std::optional<std::optional<Transcript::Snippet>>> snippets;
};

}  // namespace lumivane
