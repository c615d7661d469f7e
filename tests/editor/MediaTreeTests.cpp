// The library's folder tree, the folder operations on a project, and library picks.
#include <functional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "editor/MediaPick.h"
#include "editor/MediaTree.h"
#include "editor/ProjectPaths.h"
#include "platform/files/ProjectFile.h"

namespace lumivane::testsupport {
namespace {

using Paths = std::vector<std::string>;

MediaFolder folderAt(const std::string& path) { return MediaFolder{Uuid::random(), path, std::nullopt, std::nullopt}; }

std::vector<std::string> namesOf(const std::vector<MediaAsset>& assets) {
    std::vector<std::string> names;
    for (const MediaAsset& a : assets) names.push_back(a.name);
    return names;
}

TEST(MediaTreeTest, TheShootFolderAsTheLibraryShowsIt) {
    const std::string shoot = "/Volumes/Work/Shoot";
    Project p;
    p.folders = SharedList<MediaFolder>{folderAt(shoot)};
    p.assets = {assetAt(shoot + "/interview.mp4"), assetAt(shoot + "/B-roll/street-2.mp4"),
                assetAt(shoot + "/B-roll/Drone/air.mp4"), assetAt("/Volumes/Work/loose.mov")};
    MediaTree tree(p);

    EXPECT_EQ(tree.childFolders(std::nullopt), (Paths{shoot}));
    EXPECT_EQ(tree.childFolders(shoot), (Paths{shoot + "/B-roll"}));
    EXPECT_EQ(tree.childFolders(shoot + "/B-roll"), (Paths{shoot + "/B-roll/Drone"}));
    EXPECT_EQ(namesOf(tree.assetsIn(shoot, p.assets)), (Paths{"interview"}));
    EXPECT_EQ(namesOf(tree.assetsIn(std::nullopt, p.assets)), (Paths{"loose"}));
    EXPECT_EQ(namesOf(tree.assetsUnder(shoot + "/B-roll", p.assets)), (Paths{"street-2", "air"}));
    EXPECT_EQ(tree.itemCount(shoot), 3);
    EXPECT_EQ(tree.folderTitle(shoot + "/B-roll/Drone"), "Shoot / B-roll / Drone");
    EXPECT_EQ(tree.folderTitle(shoot), "Shoot");
    EXPECT_EQ(tree.folderTitle("/Elsewhere/Clips"), "Clips");
    EXPECT_EQ(tree.folderTrail(shoot + "/B-roll/Drone"), (Paths{shoot, shoot + "/B-roll", shoot + "/B-roll/Drone"}));
    EXPECT_EQ(tree.folderTrail("/Elsewhere"), (Paths{"/Elsewhere"}));

    p.assets.push_back(assetAt(shoot + "/B-roll/new.mp4"));
    EXPECT_EQ(MediaTree(p).itemCount(shoot), 4);

    // Deleting B-roll/Drone from the library: its media goes and the folder is hidden.
    p.assets.removeIf([](const MediaAsset& a) { return a.name == "air"; });
    p.hiddenMedia = SharedList<std::string>{shoot + "/B-roll/Drone"};
    EXPECT_FALSE(MediaTree(p).hasFolder(shoot + "/B-roll/Drone"));
    EXPECT_TRUE(MediaTree(p).hasFolder(shoot + "/B-roll"));
    EXPECT_TRUE(isHidden(p, shoot + "/B-roll/Drone/air.mp4"));
    EXPECT_FALSE(isHidden(p, shoot + "/B-roll/street-2.mp4"));
}

// Which assets the tree places, for paths that share a folder and odd ones: each as folderContaining says.
TEST(MediaTreeTest, PlacesWhatAFollowedFolderHolds) {
    Project p;
    p.folders = SharedList<MediaFolder>{folderAt("/w/Shoot"), folderAt("/w/Other/"), folderAt("/w/Odd/file.mov")};
    const Paths paths{"/w/Shoot/a.mov", "/w/Shoot/b.mov", "/w/Shoot2/c.mov", "/w/Shoot/B-roll/d.mov",
                      "/w/Shoot//e.mov", "/w/Other/f.mov", "/w/Other", "/w/Odd/file.mov", "/w/Odd/other.mov",
                      "/w/Odd/file.mov/g.mov", "/w/Shoot/", "loose.mov", "/w/h.mov"};
    for (const std::string& path : paths) p.assets.push_back(assetAt(path));
    const MediaTree tree(p);
    for (const MediaAsset& asset : p.assets)
        EXPECT_EQ(tree.place().count(asset.id) == 1, folderContaining(p, asset.path) != nullptr) << asset.path;
    EXPECT_EQ(tree.place().size(), 7u);
}

TEST(MediaTreeTest, EmptyNestedAndNeighbouringFolders) {
    Project p;
    p.folders = SharedList<MediaFolder>{folderAt("/w/Take 10"), folderAt("/w/take 3"), folderAt("/w/Take 2"),
                                        folderAt("/w/Outer"), folderAt("/w/Outer/Inner"), folderAt("/w/Empty")};
    p.assets = {assetAt("/w/Outer/Inner/Deep/a.mov"), assetAt("/w/Outer/Only/Sub/b.mov"), assetAt("/w/Shoot 2/c.mov")};
    MediaTree tree(p);

    EXPECT_EQ(tree.childFolders(std::nullopt),
              (Paths{"/w/Empty", "/w/Outer/Inner", "/w/Outer", "/w/Take 2", "/w/take 3", "/w/Take 10"}));
    // A root without media is in the tree, holds nothing and has no sub-folders.
    EXPECT_TRUE(tree.hasFolder("/w/Empty"));
    EXPECT_EQ(tree.itemCount("/w/Empty"), 0);
    EXPECT_TRUE(tree.childFolders("/w/Empty").empty());
    // The inner root is also a sub-folder of the outer one; a folder holding only a folder with media is
    // listed, one without media never.
    EXPECT_EQ(tree.childFolders("/w/Outer"), (Paths{"/w/Outer/Inner", "/w/Outer/Only"}));
    EXPECT_FALSE(tree.hasFolder("/w/Outer/Nothing"));
    // Titles and trails below the inner root start at it.
    EXPECT_EQ(tree.folderTitle("/w/Outer/Inner/Deep"), "Inner / Deep");
    EXPECT_EQ(tree.folderTrail("/w/Outer/Inner/Deep"), (Paths{"/w/Outer/Inner", "/w/Outer/Inner/Deep"}));
    EXPECT_EQ(tree.rootContaining("/w/Outer/Inner/Deep/a.mov")->path, "/w/Outer/Inner");
    EXPECT_EQ(folderContaining(p, "/w/Outer/Inner/Deep/a.mov")->path, "/w/Outer/Inner");
    // "Shoot 2" is not inside "Shoot"; a folder lies in itself.
    EXPECT_FALSE(pathIsInside("/w/Shoot 2/c.mov", "/w/Shoot"));
    EXPECT_TRUE(pathIsInside("/w/Shoot", "/w/Shoot"));
    EXPECT_FALSE(folderContaining(p, "/w/Shoot 2/c.mov"));
    // Names are compared by their bytes: a composed and a decomposed accent are two folders.
    EXPECT_FALSE(pathIsInside("/w/Caf\xC3\xA9/a.mov", "/w/Cafe\xCC\x81"));
}

TEST(MediaTreeTest, PruningAndRebasingKeepFoldersHiddenPathsAndAssetsTogether) {
    Project p;
    p.folders = SharedList<MediaFolder>{folderAt("/Volumes/Old/Shoot")};
    p.assets = {assetAt("/Volumes/Old/Shoot/B-roll/air.mp4"), assetAt("/Volumes/Old/Shoot 2/a.mov")};
    p.assets.edit(0).playablePath = "/Volumes/Old/Shoot/B-roll/air.mov";
    p.assets.edit(0).relativePath = "Shoot/B-roll/air.mp4";
    p.hiddenMedia = SharedList<std::string>{"/Volumes/Old/Shoot/B-roll/x.mov"};

    const Project before = p;
    rebasePaths(p, "/Volumes/Old/Shoot", "/Volumes/Old/Shoot");
    EXPECT_EQ(p, before);
    rebasePaths(p, "/Volumes/Old/Shoot", "/Volumes/New/Shoot");
    EXPECT_EQ(p.assets[0].path, "/Volumes/New/Shoot/B-roll/air.mp4");
    EXPECT_EQ(p.assets[0].playablePath, "/Volumes/New/Shoot/B-roll/air.mov");
    EXPECT_EQ(p.assets[0].relativePath, "Shoot/B-roll/air.mp4");
    EXPECT_EQ(p.assets[1].path, "/Volumes/Old/Shoot 2/a.mov");
    EXPECT_EQ((*p.folders)[0].path, "/Volumes/New/Shoot");
    EXPECT_EQ((*p.hiddenMedia)[0], "/Volumes/New/Shoot/B-roll/x.mov");

    // The last asset of the folder gone: the folder and every hidden path in it go, and both lists are
    // absent again (left out of the saved file).
    p.assets.erase(0);
    pruneFolders(p, {});
    EXPECT_FALSE(p.folders);
    EXPECT_FALSE(p.hiddenMedia);
}

TEST(MediaTreeTest, PicksAreEqualAndHashedByKindAndValue) {
    const Uuid id = Uuid::random();
    const std::unordered_set<MediaPick> picks = {MediaPick::asset(id), MediaPick::incoming(id),
                                                 MediaPick::folder("/w/Shoot"), MediaPick::folder("/w/Shoot")};
    EXPECT_EQ(picks.size(), 3u);
    EXPECT_NE(MediaPick::asset(id), MediaPick::incoming(id));
    EXPECT_NE(MediaPick::folder("/w/Shoot"), MediaPick::asset(id));
    EXPECT_EQ(std::hash<MediaPick>()(MediaPick::folder("/w/Shoot")), std::hash<MediaPick>()(MediaPick::folder("/w/Shoot")));
    // Every request is new, even for the same item.
    EXPECT_NE((MediaReveal{MediaPick::asset(id), Uuid::random()}), (MediaReveal{MediaPick::asset(id), Uuid::random()}));
}

using MediaFolderFileTest = EditorTest;

TEST_F(MediaFolderFileTest, AFolderWithoutIdMakesTheProjectUnreadable) {
    Project p;
    p.folders = SharedList<MediaFolder>{folderAt("/w/Shoot")};
    ASSERT_TRUE(writeProjectFile(home / "Saved.lumi", p, SavedDocument::Style::document));
    const nlohmann::json saved = nlohmann::json::parse(contentsOf(home / "Saved.lumi"));
    const auto variant = [&](const std::string& name, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json document = saved;
        change(document["project"]["folders"][0]);
        putFile(home / name, document.dump());
        return home / name;
    };

    auto editor = makeEditor();
    editor->open(variant("NoID.lumi", [](nlohmann::json& folder) { folder.erase("id"); }));
    EXPECT_EQ(editor->importError(), "Couldn't open NoID.lumi.");

    auto read = readProjectFile(variant("Null.lumi", [](nlohmann::json& folder) { folder["relativePath"] = nullptr; }));
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(read.value().folders);
    EXPECT_EQ((*read.value().folders)[0].path, "/w/Shoot");
    EXPECT_FALSE((*read.value().folders)[0].relativePath);
}

}  // namespace
}  // namespace lumivane::testsupport
