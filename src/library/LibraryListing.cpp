#include "library/LibraryListing.h"

#include <filesystem>

namespace lumivane {

LibraryListing LibraryListing::derive(const Project& project, const std::optional<std::string>& mediaFolder,
                                      const std::vector<Uuid>& incomingFiles, const std::string& typed,
                                      const LibrarySearch::Sources& sources, LibrarySearch::WordCache* cache) {
    LibraryListing listing{MediaTree(project), std::nullopt, LibrarySearch(typed), {}, {}, {}, std::nullopt, {}, false};
    const MediaTree& tree = listing.tree;
    if (mediaFolder && tree.hasFolder(*mediaFolder)) listing.openFolder = mediaFolder;
    const bool searching = listing.search.searching();

    std::vector<MediaAsset> scope;
    if (!searching) scope = tree.assetsIn(listing.openFolder, project.assets);
    else if (listing.openFolder) scope = tree.assetsUnder(*listing.openFolder, project.assets);
    else scope = project.assets.values();

    for (MediaAsset& asset : scope) {
        if (!listing.search.matches(asset, sources, cache)) continue;
        Item item{std::move(asset), std::nullopt, std::nullopt};
        if (searching) {
            item.snippet = listing.search.snippet(item.asset, sources);
            const auto placed = tree.place().find(item.asset.id);
            if (placed != tree.place().end() && (!listing.openFolder || placed->second != *listing.openFolder))
                item.place = tree.folderTitle(placed->second);
        }
        listing.assets.push_back(std::move(item));
    }
    if (!searching) listing.folders = tree.childFolders(listing.openFolder);
    if (!searching && !listing.openFolder) listing.incoming = incomingFiles;

    if (listing.openFolder)
        if (const MediaFolder* root = tree.rootContaining(*listing.openFolder)) {
            std::error_code error;
            if (!std::filesystem::is_directory(root->path, error)) listing.missingRoot = *root;
        }

    listing.order.reserve(listing.folders.size() + listing.assets.size() + listing.incoming.size());
    for (const std::string& folder : listing.folders) listing.order.push_back(MediaPick::folder(folder));
    for (const Item& item : listing.assets) listing.order.push_back(MediaPick::asset(item.asset.id));
    for (const Uuid& id : listing.incoming) listing.order.push_back(MediaPick::incoming(id));
    listing.emptyLibrary = project.assets.empty() && listing.folders.empty() && incomingFiles.empty();
    return listing;
}

const LibraryListing::Item* LibraryListing::asset(const Uuid& id) const {
    for (const Item& item : assets)
        if (item.asset.id == id) return &item;
    return nullptr;
}

}  // namespace lumivane
