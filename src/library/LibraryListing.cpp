#include "library/LibraryListing.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace lumivane {

LibraryListing LibraryListing::derive(const Project& project, const std::optional<std::string>& mediaFolder,
                                      const std::vector<Uuid>& incomingFiles, const std::string& typed,
                                      const LibrarySearch::Sources& sources, LibrarySearch::Cache* cache,
                                      std::shared_ptr<const MediaTree> knownTree) {
    LibraryListing listing{knownTree ? std::move(knownTree) : std::make_shared<const MediaTree>(project), std::nullopt, LibrarySearch(typed), {}, {}, {},
                           std::nullopt, {}, false, sources, {}};
    const MediaTree& tree = listing.tree();
    if (mediaFolder && tree.hasFolder(*mediaFolder)) listing.openFolder = mediaFolder;
    const bool searching = listing.search.searching();
    LibrarySearch::Cache ownCache(false);
    if (!cache) cache = &ownCache;

    // A library has far fewer folders than assets: each folder's title is made once.
    std::unordered_map<std::string_view, std::string> titles;
    const auto list = [&](const MediaAsset& asset) {
        if (!listing.search.matches(asset, sources, *cache)) return;
        Item item{asset, std::nullopt};
        if (searching) {
            const auto placed = tree.place().find(asset.id);
            if (placed != tree.place().end() && (!listing.openFolder || placed->second != *listing.openFolder)) {
                auto title = titles.find(placed->second);
                if (title == titles.end()) title = titles.emplace(placed->second, tree.folderTitle(placed->second)).first;
                item.place = title->second;
            }
        }
        listing.assets.push_back(std::move(item));
    };
    // A search at the top level goes through every asset; only those shown are copied.
    if (searching && !listing.openFolder)
        for (const MediaAsset& asset : project.assets) list(asset);
    else
        for (const MediaAsset& asset : searching ? tree.assetsUnder(*listing.openFolder, project.assets)
                                                 : tree.assetsIn(listing.openFolder, project.assets))
            list(asset);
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

const std::optional<Transcript::Snippet>& LibraryListing::snippet(std::size_t item) const {
    static const std::optional<Transcript::Snippet> none;
    if (!showsSnippets() || item >= assets.size()) return none;
    if (snippets.size() != assets.size()) snippets.resize(assets.size());
    if (!snippets[item]) snippets[item] = search.snippet(assets[item].asset, sources);
    return *snippets[item];
}

const LibraryListing::Item* LibraryListing::asset(const Uuid& id) const {
    for (const Item& item : assets)
        if (item.asset.id == id) return &item;
    return nullptr;
}

}  // namespace lumivane
