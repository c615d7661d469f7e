/*
 * Checks which names count as media and which files a folder scan returns, in what order. The scan
 * tests build a real folder tree with hidden entries, links, a pipe and awkward names, then
 * compare the whole returned list, so a wrongly taken file fails them as surely as a missing or
 * misplaced one.
 */
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/FolderScan.h"
#include "media/MediaFileTypes.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::putFile;
using testsupport::TempFolder;
using Paths = std::vector<std::string>;

TEST(MediaFileTypes, ExtensionsThatCountAsMedia) {
    struct Case {
        const char* name;
        bool media;
    };
    // The extension is read from the last path component, ignoring case: the dot in "/x/y.z/clip"
    // belongs to a folder and gives no extension, and "trailing." has an empty one.
    const std::vector<Case> cases = {
        {"clip.mov", true},  {"CLIP.MOV", true},       {"a.mp4", true},       {"b.mkv", true},
        {"c.ts", true},      {"d.webm", true},         {"e.MTS", true},       {"f.flac", true},
        {"song.mp3", true},  {"voice.wav", true},      {"photo.jpg", true},   {"shot.PNG", true},
        {"notes.txt", false}, {"doc.pdf", false},      {"noextension", false}, {"trailing.", false},
        {"archive.zip", false}, {"/x/y.z/clip", false}, {"/x/y.z/clip.m4v", true},
        {"phone.heic", true}, {"PHONE.HEIC", true}, {"still.heif", true}, {"web.webp", true},
        {"scan.tif", true},   {"scan.TIFF", true},  {"anim.gif", true},   {"old.bmp", true},
    };
    for (const Case& c : cases) EXPECT_EQ(isMediaFile(c.name), c.media) << c.name;
    // The exact count is fixed here, so adding or removing a container extension means changing
    // this number too.
    EXPECT_EQ(mediaContainerExtensions().size(), 18u);
    const auto& globs = mediaFileGlobs();
    for (const char* glob : {"*.mov", "*.mp4", "*.mkv", "*.ts", "*.wav", "*.jpg", "*.heic", "*.heif", "*.webp", "*.tiff"})
        EXPECT_NE(std::find(globs.begin(), globs.end(), glob), globs.end()) << glob;
}

// What a followed folder's scan takes and passes over, and its order.
TEST(FolderScan, TakesMediaFilesBelowTheFolderInFileManagerOrder) {
    TempFolder root;
    const fs::path shoot = root / "Shoot";
    fs::create_directories(shoot / "B-roll/Drone");
    fs::create_directories(shoot / ".hidden");
    fs::create_directories(shoot / "Empty");
    for (const char* name : {"clip10.mov", "clip2.mov", "CLIP.MOV", "interview.mp4", "notes.txt", ".secret.mov",
                             "B-roll/x.mp4", "B-roll/Drone/air.mkv", "B-roll/Drone/stream.ts", ".hidden/inside.mov",
                             "-leading dash.mov", "with \"quotes\" and 'single'.mov", "new\nline.mov"})
        putFile(shoot / name, "x");
    // The link has a media name and points to a media file, yet it is absent from the expected
    // list: links inside the folder are not taken.
    fs::create_symlink(shoot / "clip2.mov", shoot / "link to clip.mov");
    // Following this link would lead back to the top folder again and again; no path below it is
    // expected.
    fs::create_directory_symlink(shoot, shoot / "B-roll/loop");  // a symbolic link loop
    ::mkfifo((shoot / "pipe.mov").c_str(), 0600);

    const std::string s = shoot.string();
    // Names are compared without regard to case and with numbers by value, so clip2 comes before
    // clip10. A folder's files stand where the folder's own name sorts: everything in B-roll comes
    // before CLIP.MOV, and inside it Drone comes before x.mp4.
    const Paths expected = {s + "/-leading dash.mov", s + "/B-roll/Drone/air.mkv", s + "/B-roll/Drone/stream.ts",
                            s + "/B-roll/x.mp4",      s + "/CLIP.MOV",             s + "/clip2.mov",
                            s + "/clip10.mov",        s + "/interview.mp4",        s + "/new\nline.mov",
                            s + "/with \"quotes\" and 'single'.mov"};
    EXPECT_EQ(mediaFilesInFolder(s), expected);

    // Reached through a link, the paths stay under the link.
    fs::create_directory_symlink(shoot, root / "Shoot link");
    // The starting folder itself may be a link and is followed, unlike links found during the
    // scan. Paths keep the name the caller gave and are not resolved to the real folder.
    const Paths viaLink = mediaFilesInFolder((root / "Shoot link").string());
    ASSERT_EQ(viaLink.size(), expected.size());
    EXPECT_EQ(viaLink[0], (root / "Shoot link").string() + "/-leading dash.mov");

    // A missing folder, a path to a file and a folder without files all give an empty list, not an
    // error.
    EXPECT_TRUE(mediaFilesInFolder((root / "none").string()).empty());
    EXPECT_TRUE(mediaFilesInFolder((shoot / "clip2.mov").string()).empty());
    EXPECT_TRUE(mediaFilesInFolder((shoot / "Empty").string()).empty());
}

TEST(FolderScan, UnreadableFoldersArePassedOver) {
    // Permission bits don't stop the superuser, so b.mov would be found and the comparison below
    // would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    TempFolder root;
    fs::create_directories(root / "Shoot/Locked");
    putFile(root / "Shoot/a.mov", "x");
    putFile(root / "Shoot/Locked/b.mov", "x");
    fs::permissions(root / "Shoot/Locked", fs::perms::none);
    EXPECT_EQ(mediaFilesInFolder((root / "Shoot").string()), (Paths{(root / "Shoot/a.mov").string()}));
    // The permissions are given back before the temporary folder goes away, since a locked
    // folder's contents can't be deleted.
    fs::permissions(root / "Shoot/Locked", fs::perms::owner_all);
}

}  // namespace
}  // namespace lumivane
