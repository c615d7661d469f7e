/*
 * Turns the project, the open folder and the typed text into one flat display order, and answers
 * lookups on it afterwards. The derivation settles the tree and open folder first, since scope,
 * place titles and the missing-root test all depend on them; it then filters assets, adds folders
 * and arrivals, and builds the order last. Snippets are left out of that pass and filled in on
 * demand through a const method.
 */
#include "library/LibraryListing.h"

#include <filesystem>
#include <string_view>
#include <unordered_map>

namespace lumivane {

LibraryListing LibraryListing::derive(const Project& project, const std::optional<std::string>& mediaFolder,
                                      const std::vector<Uuid>& incomingFiles, const std::string& typed,
                                      const LibrarySearch::Sources& sources, LibrarySearch::Cache* cache,
                                      std::shared_ptr<const MediaTree> knownTree) {
    // The values follow the members' declaration order, so a member added or moved in the struct
    // must be matched here.
    LibraryListing listing{knownTree ? std::move(knownTree) : std::make_shared<const MediaTree>(project), std::nullopt, LibrarySearch(typed), {}, {}, {},
                           std::nullopt, {}, false, sources, {}};
    const MediaTree& tree = listing.tree();
    if (mediaFolder && tree.hasFolder(*mediaFolder)) listing.openFolder = mediaFolder;
    const bool searching = listing.search.searching();
    LibrarySearch::Cache ownCache(false);
    // Without a caller's cache, a local one serves this call alone and nothing carries over to the
    // next.
    if (!cache) cache = &ownCache;

    // A search at the top level goes through every asset of the project, a search in a folder through
    // those in it or below, the listing without a search through those directly in the open folder.
    const auto inScope = [&](const MediaAsset& asset) {
        if (!searching) return tree.holds(asset.id, listing.openFolder);
        return !listing.openFolder || tree.holdsBelow(asset.id, *listing.openFolder);
    };
    // The assets that pass first, then their items, made at once in a list of the right size.
    std::vector<std::size_t> passed;
    for (std::size_t i = 0; i < project.assets.size(); ++i)
        if (inScope(project.assets[i]) && listing.search.matches(project.assets[i], sources, *cache)) passed.push_back(i);
    // A library has far fewer folders than assets: each folder's title is made once.
    std::unordered_map<std::string_view, std::string> titles;
    listing.assets.reserve(passed.size());
    for (const std::size_t i : passed) {
        Item& item = listing.assets.emplace_back(Item{project.assets.shared(i), std::nullopt});
        if (!searching) continue;
        const auto placed = tree.place().find(item.asset->id);
        // With A open, an asset directly in A gets no place, while one in its subfolder B gets B's
        // title.
        if (placed != tree.place().end() && (!listing.openFolder || placed->second != *listing.openFolder)) {
            auto title = titles.find(placed->second);
            if (title == titles.end()) title = titles.emplace(placed->second, tree.folderTitle(placed->second)).first;
            item.place = title->second;
        }
    }
    if (!searching) listing.folders = tree.childFolders(listing.openFolder);
    if (!searching && !listing.openFolder) listing.incoming = incomingFiles;

    if (listing.openFolder)
        if (const MediaFolder* root = tree.rootContaining(*listing.openFolder)) {
            std::error_code error;
            // The error_code form returns false instead of throwing, so a root that can't be
            // examined also counts as missing.
            if (!std::filesystem::is_directory(root->path, error)) listing.missingRoot = *root;
        }

    // With 2 folders, 3 assets and 1 arrival, the first asset stands at order index 2 and the
    // arrival at 5.
    listing.order.reserve(listing.folders.size() + listing.assets.size() + listing.incoming.size());
    for (const std::string& folder : listing.folders) listing.order.push_back(MediaPick::folder(folder));
    for (const Item& item : listing.assets) listing.order.push_back(MediaPick::asset(item.asset->id));
    for (const Uuid& id : listing.incoming) listing.order.push_back(MediaPick::incoming(id));
    // Tests the incomingFiles argument because listing.incoming stays empty during a search or
    // inside a folder.
    listing.emptyLibrary = project.assets.empty() && listing.folders.empty() && incomingFiles.empty();
    return listing;
}

const std::optional<Transcript::Snippet>& LibraryListing::snippet(std::size_t item) const {
    static const std::optional<Transcript::Snippet> none;
    if (!showsSnippets() || item >= assets.size()) return none;
    if (snippets.size() != assets.size()) snippets.resize(assets.size());
    // The outer optional says whether the lookup was made, the inner one whether it found
    // anything, so a miss isn't searched again.
    if (!snippets[item]) snippets[item] = search.snippet(*assets[item].asset, sources);
    return *snippets[item];
}

// The pointer leads into assets and is valid only while that vector is unchanged; null means the
// id isn't listed.
const LibraryListing::Item* LibraryListing::asset(const Uuid& id) const {
    for (const Item& item : assets)
        if (item.asset->id == id) return &item;
    return nullptr;
}

}  // namespace lumivane
