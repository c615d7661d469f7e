// Relative media paths, finding moved media, and the folder containment rule.
#include <gtest/gtest.h>

#include "editor/ProjectPaths.h"
#include "platform/TempFolder.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

// Only the id and the path are set; relativePath stays absent until makePathsRelative fills it in.
MediaAsset mediaAt(const std::string& path) {
    MediaAsset a;
    a.id = Uuid::random();
    a.path = path;
    return a;
}

TEST(ProjectPathsTest, RelativePathsClimbToWhatTheyShare) {
    Project p;
    // The test creates none of these files, so the results come from the path text. In the last
    // one "./x/.." cancels out, leaving /home/me/Films/Shots/c.mov.
    for (const char* path : {"/home/me/Films/clip.mov", "/home/me/Music/a.wav", "/media/card/b.mov",
                             "/home/me/Films/./x/../Shots/c.mov"})
        p.assets.push_back(mediaAt(path));
    p.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), "/home/me/Films/Shots", std::nullopt, std::nullopt}};
    makePathsRelative(p, "/home/me/Films");
    EXPECT_EQ(p.assets[0].relativePath, "clip.mov");
    EXPECT_EQ(p.assets[1].relativePath, "../Music/a.wav");
    // Nothing is shared but the root, so the path climbs once for each of Films, me and home
    // before going down.
    EXPECT_EQ(p.assets[2].relativePath, "../../../media/card/b.mov");
    EXPECT_EQ(p.assets[3].relativePath, "Shots/c.mov");
    EXPECT_EQ((*p.folders)[0].relativePath, "Shots");
}

TEST(ProjectPathsTest, MovedMediaIsFoundThroughRelativePaths) {
    TempFolder temp;
    fs::create_directories(temp / "old/Films/Shots");
    fs::create_directories(temp / "old/Films/Linked/Deep");
    putFile(temp / "old/Films/Shots/a.mov", "a");
    putFile(temp / "old/Films/Linked/Deep/b.mov", "b");
    putFile(temp / "kept.mov", "k");

    Project p;
    p.assets = {mediaAt((temp / "old/Films/Shots/a.mov").string()), mediaAt((temp / "old/Films/Linked/Deep/b.mov").string()),
                mediaAt((temp / "kept.mov").string()), mediaAt((temp / "old/Films/never.mov").string())};
    p.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), (temp / "old/Films/Linked").string(), {}, {}}};
    p.hiddenMedia = SharedList<std::string>{(temp / "old/Films/Linked/Deep/x.mov").string()};
    // Has to come before the rename, since the relative paths recorded here are what leads to the
    // files afterwards.
    makePathsRelative(p, temp / "old/Films");

    fs::create_directories(temp / "new");
    fs::rename(temp / "old/Films", temp / "new/Films");

    EXPECT_EQ(resolvePaths(p, temp / "new/Films"), 1);  // a; b moved with its folder
    EXPECT_EQ(p.assets[0].path, (temp / "new/Films/Shots/a.mov").string());
    EXPECT_EQ(p.assets[1].path, (temp / "new/Films/Linked/Deep/b.mov").string());
    EXPECT_EQ(p.assets[2].path, (temp / "kept.mov").string());  // still where it was: kept
    // This file was never written, so neither the old nor the new place has it.
    EXPECT_EQ(p.assets[3].path, (temp / "old/Films/never.mov").string());  // nowhere: unchanged
    EXPECT_EQ((*p.folders)[0].path, (temp / "new/Films/Linked").string());
    // A hidden path is plain text with no relative path of its own, and no such file exists here;
    // it changes because the followed folder around it moved.
    EXPECT_EQ((*p.hiddenMedia)[0], (temp / "new/Films/Linked/Deep/x.mov").string());
}

TEST(ProjectPathsTest, FoldersHoldWhatLiesBelowThem) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    // The rows fit one rule: the path equals the folder, or it begins with the folder ending in
    // one slash and has more text after that. So "/a/b/" is not in "/a/b", as nothing follows the
    // slash, while "/a/b//" is in "/a/b/".
    for (const Case& c : std::vector<Case>{{"/a/b/c", "/a/b", true}, {"/a/bc", "/a/b", false}, {"/a/b", "/a/b", true},
                                           {"/a/b/c", "/a/b/", true}, {"/a", "/a/b", false}, {"/a/b/", "/a/b", false},
                                           {"/a/b//", "/a/b/", true}, {"/x", "/", true}, {"/", "/", true},
                                           {"/x", "", true}, {"/", "", false}, {"", "", true}, {"/a/b", "/a/bc", false}})
        EXPECT_EQ(pathIsInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;

    Project p;
    p.assets = {mediaAt("/m/a.mov")};
    const Uuid importing = Uuid::random();
    p.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), "/m", {}, {}}, MediaFolder{Uuid::random(), "/n", {}, {}},
                                        MediaFolder{importing, "/o", {}, {}}};
    p.hiddenMedia = SharedList<std::string>{"/m/h.mov", "/n/h.mov"};
    // "/m" stays because it holds an asset and "/o" because its id is passed in; "/n" has neither
    // and goes, taking its hidden path along.
    pruneFolders(p, {importing});
    ASSERT_TRUE(p.folders);
    ASSERT_EQ(p.folders->size(), 2u);
    EXPECT_EQ((*p.folders)[1].id, importing);
    EXPECT_EQ(p.hiddenMedia, (SharedList<std::string>{"/m/h.mov"}));

    p.assets.clear();
    // With no assets and no ids to spare, both remaining folders go, and the emptied lists become
    // absent.
    pruneFolders(p, {});
    EXPECT_FALSE(p.folders);
    EXPECT_FALSE(p.hiddenMedia);
}

}  // namespace
}  // namespace lumivane::testsupport
