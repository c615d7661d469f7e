/*
 * Checks how a media store imports, replaces, reloads and reopens files, and how it makes reversed
 * sound, using small media built from argument recipes. The MediaStoreTest cases share those files
 * through a static pointer, but each gets a new store, so runtimes, stills and jobs do not carry
 * over between cases. Results arrive through callbacks or show up later in the store's maps, which
 * is why the cases wait with await or spinUntil before reading them by asset id. The last case
 * needs no media: it sets the store's maps directly to check its states.
 */
#include <QImage>

#include <fstream>

#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "media/MediaStore.h"
#include "platform/av/ReverseAudio.h"
#include "platform/files/AppPaths.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// The error code overload of the iterator makes a folder that does not exist yield an empty list
// instead of throwing. The order of the names is unspecified, so callers should compare counts or
// sort first.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    return names;
}

// Media made on first use, once per test process: small, short files of every kind the store meets.
class MediaStoreTest : public ::testing::Test {
protected:
    // Runs once before the first case of the suite; TearDownTestSuite deletes the object after the
    // last, so no case may delete or replace it.
    static void SetUpTestSuite() { fixtures = new MediaFixtures(); }
    static void TearDownTestSuite() { delete fixtures; }

    // Returns the path of a named fixture. Two names are derived from other fixtures by a
    // recursive call, so they are handled before the recipe table is looked up: phone.mp4 is
    // upright.mp4 turned by 90 degrees, and turned.jpg is photo.jpg with an EXIF orientation
    // written in.
    static std::string file(const std::string& name) {
        if (name == "phone.mp4") return fixtures->get(name, turnedForDisplay(file("upright.mp4"), 90)).string();
        if (name == "turned.jpg") {
            auto path = fixtures->folder() / name;
            // This write happens on every call for the name, not just the first, so the file's
            // modification time can change between two calls.
            putFile(path, withExifOrientation(fileBytes(file("photo.jpg")), 6));
            return path.string();
        }
        // Built once, on the first call that gets this far. A name without an entry makes at()
        // below throw, which fails the case that asked for it.
        static const std::map<std::string, Arguments> recipes = {
            {"clip.mp4", joined(videoInput("testsrc", 320, 240, 25, 2), sineInput(44100, 2), h264Options(),
                                aacOptions(), Arguments{"-shortest"})},
            {"upright.mp4", joined(videoInput("testsrc", 320, 240, 30, 1), h264Options())},
            {"ramp.wav", joined(lavfiInput("aevalsrc=t/2:s=8000:d=1"), Arguments{"-ac", "2", "-c:a", "pcm_s16le"})},
            {"old.avi", joined(videoInput("testsrc", 160, 120, 25, 1), Arguments{"-c:v", "mpeg4"})},
            {"photo.jpg", joined(videoInput("testsrc", 400, 300, 1, 1), Arguments{"-frames:v", "1"})},
        };
        auto path = fixtures->get(name, recipes.at(name)).string();
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }

    // Waits for an import and flattens its two layers of optional. The outer one is empty if the
    // callback never came, which is recorded as a failure here; the inner one is empty if the
    // store refused the file. Callers see nullopt for both, so an expected refusal still fails
    // when it is really a timeout.
    std::optional<MediaAsset> import(const std::string& path, std::optional<MediaAsset> replacing = std::nullopt) {
        auto result = await<std::optional<MediaAsset>>(
            [&](auto done) { store.importFile(path, replacing, done); });
        EXPECT_TRUE(result.has_value()) << "import did not finish: " << path;
        return result ? *result : std::nullopt;
    }

    static inline MediaFixtures* fixtures = nullptr;
    MediaStore store;
};

TEST_F(MediaStoreTest, ImportsVideoSoundAndPicturesWithTheirMeasurements) {
    auto video = import(file("clip.mp4"));
    ASSERT_TRUE(video);
    EXPECT_EQ(video->kind, MediaKind::video);
    EXPECT_EQ(video->name, "clip");
    EXPECT_EQ(video->path, file("clip.mp4"));
    EXPECT_FALSE(video->playablePath || video->relativePath || video->bookmark);
    EXPECT_NEAR(video->endSecond, 2.0, 0.05);
    EXPECT_EQ(video->width, 320);
    EXPECT_EQ(video->height, 240);
    EXPECT_EQ(video->fps, 25);
    EXPECT_TRUE(video->hasAudio);
    ASSERT_TRUE(store.runtimes.count(video->id));
    EXPECT_TRUE(store.stamps.count(video->id));
    EXPECT_TRUE(store.runtimes[video->id]->generator);
    EXPECT_FALSE(store.isOffline(*video));

    auto phone = import(file("phone.mp4"));
    ASSERT_TRUE(phone);
    // The frames are stored as 320x240; the 90 degree turn swaps the sides, so the asset must
    // report the size as displayed.
    EXPECT_EQ(phone->width, 240);
    EXPECT_EQ(phone->height, 320);
    EXPECT_FALSE(phone->hasAudio);
    EXPECT_NE(store.runtimes[phone->id]->orientation, ImageOrientation::up);

    auto sound = import(file("ramp.wav"));
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->kind, MediaKind::audio);
    EXPECT_EQ(sound->width, 0);
    EXPECT_EQ(sound->fps, 0);
    EXPECT_NEAR(sound->endSecond, 1.0, 0.01);

    auto photo = import(file("turned.jpg"));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->kind, MediaKind::image);
    EXPECT_EQ(photo->width, 300);  // EXIF orientation 6 turns 400x300 upright
    EXPECT_EQ(photo->height, 400);
    // The still is decoded after the import has reported back, so at this point the photo may be
    // either offline or loaded. The wait below settles it.
    EXPECT_TRUE(store.isOffline(*photo) || store.stills.count(photo->id));
    ASSERT_TRUE(spinUntil([&] { return store.stills.count(photo->id) != 0; }));
    EXPECT_EQ(store.stills[photo->id].width(), 300);
    EXPECT_TRUE(store.posters().count(photo->id));
}

// Photos of every kind people bring, phones' HEIC among them, come in as pictures with their upright
// size; their stills (which the library's tiles, the timeline and the render show) decode upright.
TEST_F(MediaStoreTest, PhotosOfEveryKindImportUprightWithTheirStills) {
    TempFolder folder;
    // The only photo with a turn in its metadata; the five others are listed with orientation 1.
    // The number in each pair picks the expected size and corner.
    ASSERT_TRUE(writeHeic(folder / "phone.heic", cornerPicture(), 6));
    const std::pair<std::string, int> photos[] = {
        {cornerPhoto(*fixtures, "photo.webp").string(), 1}, {cornerPhoto(*fixtures, "photo.tiff").string(), 1},
        {cornerPhoto(*fixtures, "photo.tif").string(), 1},  {cornerPhoto(*fixtures, "photo.heic").string(), 1},
        {cornerPhoto(*fixtures, "photo.HEIF").string(), 1}, {(folder / "phone.heic").string(), 6},
    };
    for (const auto& [path, orientation] : photos) {
        SCOPED_TRACE(path);
        const CornerLook look = cornerLook(orientation);
        auto photo = import(path);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->kind, MediaKind::image);
        EXPECT_EQ(photo->width, look.width);
        EXPECT_EQ(photo->height, look.height);
        ASSERT_TRUE(spinUntil([&] { return store.stills.count(photo->id) != 0; }));
        EXPECT_TRUE(showsCorner(store.stills[photo->id], orientation));
        EXPECT_TRUE(store.posters().count(photo->id));
        EXPECT_FALSE(store.isMissing(*photo));

        // Opened again with a saved project.
        store.forget(photo->id);
        auto opened = await<MediaStore::OpenedAssets>([&](auto done) { store.openAssets({*photo}, done); });
        ASSERT_TRUE(opened);
        ASSERT_TRUE(spinUntil([&] { return store.stills.count(photo->id) != 0; }));
        EXPECT_TRUE(showsCorner(store.stills[photo->id], orientation));
    }
}

TEST_F(MediaStoreTest, ConvertsWhatItCannotReadAndNeedsFFmpegForIt) {
    auto converted = import(file("old.avi"));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->path, file("old.avi"));
    ASSERT_TRUE(converted->playablePath);
    EXPECT_EQ(*converted->playablePath,
              (AppPaths::applicationSupportSubfolder("Converted") / (cacheFileName(file("old.avi")) + ".mov")).string());
    EXPECT_TRUE(fs::exists(*converted->playablePath));
    EXPECT_EQ(converted->width, 160);

    // With no FFmpeg to run, the second import has to fail even though the first one's converted
    // copy is still on disk.
    store.conversion.ffmpegCandidates = {};
    EXPECT_FALSE(import(file("old.avi")));
}

TEST_F(MediaStoreTest, BadFilesImportAsNothingAndLeaveNothingBehind) {
    TempFolder bad;
    putFile(bad / "empty.mp4", "");
    putFile(bad / "garbage.mov", std::string(4096, '\x5a'));
    std::ifstream in(file("clip.mp4"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string mp4((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    putFile(bad / "truncated.mp4", mp4.substr(0, mp4.size() / 3));
    // The start of a WAV header under a picture's extension, so name and content disagree.
    putFile(bad / "sound.jpg", "RIFF....WAVEfmt ");
    fs::create_directory(bad / "folder.mov");

    // Counted beforehand because other cases may already have left converted copies in this
    // folder.
    const auto convertedBefore = namesIn(AppPaths::applicationSupportSubfolder("Converted"));
    // missing.mp4 is never written, so it stands for a path with nothing behind it.
    for (const char* name : {"empty.mp4", "garbage.mov", "sound.jpg", "folder.mov", "missing.mp4"}) {
        auto asset = import((bad / name).string());
        EXPECT_FALSE(asset) << name;
    }
    // A truncated file either still opens or fails, but never half-imports.
    auto truncated = import((bad / "truncated.mp4").string());
    if (truncated) {
        EXPECT_TRUE(store.runtimes.count(truncated->id));
    }
    // The five refused files must add no copy. The truncated one may add exactly one, and only if
    // it was imported by way of a conversion.
    EXPECT_EQ(namesIn(AppPaths::applicationSupportSubfolder("Converted")).size() - convertedBefore.size(),
              truncated && truncated->playablePath ? 1u : 0u);

    // A file of another kind never replaces an asset: the store keeps the old one.
    auto video = import(file("clip.mp4"));
    ASSERT_TRUE(video);
    // Holding the shared runtime lets the check below compare identity: an equal but newly made
    // runtime would not pass.
    auto runtime = store.runtimes[video->id];
    EXPECT_FALSE(import(file("ramp.wav"), *video));
    EXPECT_FALSE(import(file("photo.jpg"), *video));
    EXPECT_EQ(store.runtimes[video->id], runtime);
}

// A file that no longer reads after a change shows as missing, and the disk check does not offer it
// again until it changes once more.
TEST_F(MediaStoreTest, AFailedReloadLeavesTheAssetMissingWithTheNewStampKept) {
    TempFolder folder;
    fs::copy_file(file("clip.mp4"), folder / "clip.mp4");
    auto video = import((folder / "clip.mp4").string());
    ASSERT_TRUE(video);
    ASSERT_FALSE(store.isMissing(*video));

    putFile(folder / "clip.mp4", std::string(4096, '\x5a'));
    ASSERT_EQ(store.changedFiles({*video}).size(), 1u);
    // Rules out a conversion, so the unreadable bytes can only make the reload fail.
    store.conversion.ffmpegCandidates = {};
    auto reloaded = await<std::optional<MediaAsset>>([&](auto done) { store.reloadAsset(*video, done); });
    // The outer optional says that the reload answered; the inner one, checked next, says that it
    // gave no asset.
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_FALSE(*reloaded);
    EXPECT_TRUE(store.isMissing(*video));
    // Holds only if the failed reload recorded the file's new state; with the old stamp the same
    // change would be reported again.
    EXPECT_TRUE(store.changedFiles({*video}).empty());

    // Twice the previous length, so the two unreadable states differ in more than their write
    // time.
    putFile(folder / "clip.mp4", std::string(8192, '\x5a'));
    EXPECT_EQ(store.changedFiles({*video}).size(), 1u);
}

TEST_F(MediaStoreTest, ReversedSoundIsMadeOnceAndReused) {
    auto sound = import(file("ramp.wav"));
    ASSERT_TRUE(sound);
    EXPECT_FALSE(store.reversedAudio(sound->id));  // not ready: a job starts
    // Keeps the job alive for the checks below, since the store drops its own entry once the job
    // is done.
    auto job = store.reverseJobs[sound->id];
    ASSERT_TRUE(job);
    // Asking again while the job runs must hand back the same job, not start a second one.
    EXPECT_EQ(store.prepareReversedAudio(sound->id), job);
    int ready = 0;
    store.onReverseReady = [&] { ++ready; };
    ASSERT_TRUE(spinUntil([&] { return job->finished(); }));
    EXPECT_EQ(ready, 1);
    EXPECT_FALSE(store.reverseJobs.count(sound->id));
    auto reversed = store.reversedAudio(sound->id);
    ASSERT_TRUE(reversed);
    const std::string wav = reversed->asset->path;
    EXPECT_EQ(fs::path(wav).parent_path(), ReverseAudio::cacheFolder());

    // The ramp rises, so its reversed sound falls: first sample loud, last near silence.
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 header bytes, then one second at 8000 frames of 4 bytes (two 16-bit channels), less 400
    // bytes, or 100 frames, of slack: more than 31644 bytes.
    ASSERT_GT(bytes.size(), 44u + 8000u * 4 - 400);
    // Reads the first channel of a frame, low byte first. The casts to unsigned char stop a byte
    // of 0x80 or above from being sign-extended into the other: 0x40 then 0x1F gives 0x1F40, which
    // is 8000.
    auto sample = [&](std::size_t frame) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[44 + frame * 4]) |
                                         (static_cast<unsigned char>(bytes[45 + frame * 4]) << 8));
    };
    std::size_t frames = (bytes.size() - 44) / 4;
    // The ramp t/2 ends near half of full scale, at most about 16384 in 16 bits, so 8000 is
    // reached only towards its loud end.
    EXPECT_GT(sample(0), 8000);
    // At that scale 200 matches t of about 0.012 s, so roughly the first 98 frames of the ramp
    // would pass as its quiet end.
    EXPECT_LT(std::abs(sample(frames - 1)), 200);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");

    // Imported again, the same file in the same state finds the reversed sound already made.
    auto modified = fs::last_write_time(wav);
    auto again = import(file("ramp.wav"), sound);
    ASSERT_TRUE(again);
    auto second = store.prepareReversedAudio(again->id);
    ASSERT_TRUE(second);
    ASSERT_TRUE(spinUntil([&] { return second->finished(); }));
    EXPECT_TRUE(store.runtimes[again->id]->reversedAudio);
    // An unchanged write time shows that the second job took the existing file instead of writing
    // it anew.
    EXPECT_EQ(fs::last_write_time(wav), modified);
}

TEST_F(MediaStoreTest, AResultAppliesOnlyToTheRuntimeThatAskedForIt) {
    auto sound = import(file("ramp.wav"));
    ASSERT_TRUE(sound);
    auto job = store.prepareReversedAudio(sound->id);
    ASSERT_TRUE(job);
    auto newer = import(file("ramp.wav"), sound);  // a re-import replaces the runtime meanwhile
    ASSERT_TRUE(newer);
    ASSERT_TRUE(spinUntil([&] { return job->finished(); }));
    // The job belonged to the first runtime. Although it has finished, the runtime now stored
    // under this id must not receive its result.
    EXPECT_FALSE(store.runtimes[sound->id]->reversedAudio);
}

TEST_F(MediaStoreTest, OpensALoadedProjectsAssetsFromTheirCopiesOrConvertsAgain) {
    MediaAsset recopied;  // source present, copy gone: converted again
    recopied.id = Uuid::random();
    recopied.path = file("old.avi");
    recopied.playablePath = "/nonexistent/old-copy.mov";
    recopied.kind = MediaKind::video;
    MediaAsset copyOnly;  // source gone, copy present: the copy is opened as it is
    copyOnly.id = Uuid::random();
    copyOnly.path = "/nonexistent/original.mkv";
    copyOnly.playablePath = file("clip.mp4");
    copyOnly.kind = MediaKind::video;
    MediaAsset missing;  // neither: stays missing
    missing.id = Uuid::random();
    missing.path = "/nonexistent/a.mov";
    missing.kind = MediaKind::video;

    std::vector<MediaAsset> assets{recopied, copyOnly, missing};
    auto opened = await<MediaStore::OpenedAssets>([&](auto done) { store.openAssets(assets, done); });
    ASSERT_TRUE(opened);
    const auto& result = opened->reconverted;
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result.at(recopied.id),
              (AppPaths::applicationSupportSubfolder("Converted") / (cacheFileName(file("old.avi")) + ".mov")).string());
    // What each opened file measures, to be held against what the project recorded (0 s here).
    ASSERT_EQ(opened->measured.size(), 2u);
    for (const MediaAsset* asset : {&recopied, &copyOnly}) {
        const MediaAsset& now = opened->measured.at(asset->id);
        EXPECT_GT(now.endSecond, 0);
        EXPECT_GT(now.width, 0);
        EXPECT_FALSE(measuresAlike(now, *asset));
    }
    EXPECT_TRUE(store.runtimes.count(recopied.id));
    ASSERT_TRUE(store.runtimes.count(copyOnly.id));
    // The runtime plays from the copy, while the asset's own path still names the absent original.
    EXPECT_EQ(store.runtimes[copyOnly.id]->path(), file("clip.mp4"));
    EXPECT_FALSE(store.runtimes.count(missing.id));
    EXPECT_TRUE(store.isMissing(missing));
    // Assets that could not be opened must leave this set too, or they would count as opening for
    // good and never as missing.
    EXPECT_TRUE(store.opening.empty());
}

TEST(MediaStoreState, VisualUpdatesAreCoalescedAndOfflineFollowsTheKind) {
    MediaStore store;
    int updates = 0;
    store.onVisualUpdate = [&] { ++updates; };
    for (int i = 0; i < 10; ++i) store.scheduleVisualUpdate();
    ASSERT_TRUE(spinUntil([&] { return updates > 0; }, 60000));
    // Gives a surplus update queued by the ten calls a chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(updates, 1);
    // A request made after the first update has run must lead to another, so the coalescing may
    // not stay latched.
    store.scheduleVisualUpdate();
    ASSERT_TRUE(spinUntil([&] { return updates == 2; }, 60000));

    MediaAsset image;
    image.id = Uuid::random();
    image.kind = MediaKind::image;
    MediaAsset video = image;
    video.id = Uuid::random();
    video.kind = MediaKind::video;
    store.runtimes[image.id] = nullptr;  // a runtime does not make an image loaded
    EXPECT_TRUE(store.isOffline(image));
    store.stills[video.id] = QImage(2, 2, QImage::Format_RGB32);  // nor a still a video
    EXPECT_TRUE(store.isOffline(video));
    store.markOpening({image, video});
    // Still offline, but not reported as missing while it is being opened. Once finishOpening is
    // called without a still having arrived, it is.
    EXPECT_FALSE(store.isMissing(image));
    store.finishOpening(image.id);
    EXPECT_TRUE(store.isMissing(image));
}

}  // namespace
}  // namespace lumivane
