/*
 * Turns drags, held as QMimeData, into files and checks what comes out. Local file URLs are listed
 * straight away, while raw image bytes become a promise that writes its file only when received
 * into a staging folder. The promise tests share one path: droppedFilePromises gives the promise,
 * receiveOne blocks until its callback answers, and the file on disk is then checked. An empty
 * answer means that nothing was written. The last test calls the naming function directly, without
 * a drag.
 */
#include "platform/files/DroppedFiles.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "platform/files/DroppedImageName.h"
#include "platform/files/FilePromise.h"
#include "platform/image/PictureFile.h"
#include "support/PictureFixtures.h"
#include "support/PngBytes.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::pngBytes;
using testsupport::TempFolder;

// Receives the promise into the folder and waits for its one answer.
std::optional<fs::path> receiveOne(FilePromise& promise, const fs::path& staging) {
    std::mutex mutex;
    std::condition_variable answered;
    // The outer optional says whether the callback has run, the inner one whether it brought a
    // path. With a single level, a refusal would look like no answer and the wait would run its
    // full minute.
    std::optional<std::optional<fs::path>> answer;
    promise.receive(staging, [&](std::optional<fs::path> path) {
        std::lock_guard lock(mutex);
        answer = std::move(path);
        // Notified under the lock, so the waiter can't return and destroy the condition variable
        // while this call still uses it.
        answered.notify_one();
    });
    std::unique_lock lock(mutex);
    // The predicate also catches an answer given before the wait starts, even one given inside
    // receive on this same thread; that is why the lock is taken only after receive returns.
    answered.wait_for(lock, std::chrono::seconds(60), [&] { return answer.has_value(); });
    return answer.value_or(std::nullopt);
}

TEST(DroppedFiles, LocalFilesComeInOrderAndWinOverImageData) {
    QMimeData data;
    // The web URL between the two files is passed over, and b stays ahead of a: the drag's order,
    // not the alphabet's.
    data.setUrls({QUrl::fromLocalFile("/films/b.mov"), QUrl("https://example.com/x.png"), QUrl::fromLocalFile("/films/a.mov")});
    data.setData("image/png", pngBytes());
    EXPECT_EQ(loadDroppedFileURLs(&data), (std::vector<fs::path>{"/films/b.mov", "/films/a.mov"}));
    EXPECT_TRUE(carriesDroppedFiles(&data));
    EXPECT_TRUE(droppedFilePromises(&data).empty());
    EXPECT_TRUE(loadDroppedFileURLs(nullptr).empty());

    QMimeData text;
    text.setText("asset:1234");
    EXPECT_FALSE(carriesDroppedFiles(&text));
    EXPECT_TRUE(droppedFilePromises(&text).empty());
}

TEST(DroppedFiles, ImageDataIsWrittenUnderItsURLsNameOnlyWhenItDecodes) {
    TempFolder staging;
    struct Case {
        const char* url;
        QByteArray bytes;
        std::optional<std::string> written;
    };
    // The name is the URL's last path part, percent-decoded and without its query. With no URL, or
    // with ".." as the last part, the fallback name is used.
    const std::vector<Case> cases = {
        {"https://example.com/pics/cat%20photo.png?size=2", pngBytes(), "cat photo.png"},
        {"", pngBytes(), "Dropped Image.png"},
        {"https://example.com/pics/..", pngBytes(), "Dropped Image.png"},
        {"https://example.com/broken.png", QByteArray("not a picture"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        QMimeData data;
        if (*c.url) data.setUrls({QUrl(c.url)});
        data.setData("image/png", c.bytes);
        auto promises = droppedFilePromises(&data);
        // Bytes that aren't a picture get a promise too; the refusal comes only as the answer to
        // receive.
        ASSERT_EQ(promises.size(), 1u);
        EXPECT_EQ(promises[0]->typeCount(), 1);
        const auto path = receiveOne(*promises[0], staging.path());
        if (!c.written) {
            EXPECT_FALSE(path);
            continue;
        }
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, staging / *c.written);
        EXPECT_FALSE(QImage(QString::fromStdString(path->string())).isNull());
        // Two cases expect "Dropped Image.png" in the one staging folder, so the first must be
        // gone before the second is written.
        fs::remove(*path);
    }
}

// A phone's HEIC or a web page's WebP dragged in as data is written as it came, under its own type's name.
TEST(DroppedFiles, PhotosOfEveryKindAreTakenFromADrag) {
    testsupport::MediaFixtures fixtures;
    TempFolder staging;
    for (const char* type : {"heic", "webp", "tiff"}) {
        SCOPED_TRACE(type);
        const fs::path photo = testsupport::cornerPhoto(fixtures, std::string("photo.") + type);
        QMimeData data;
        data.setData(QString("image/") + type, QByteArray::fromStdString(testsupport::fileBytes(photo)));
        auto promises = droppedFilePromises(&data);
        ASSERT_EQ(promises.size(), 1u);
        const auto path = receiveOne(*promises[0], staging.path());
        ASSERT_TRUE(path);
        EXPECT_EQ(path->filename().string(), std::string("Dropped Image.") + (std::string(type) == "tiff" ? "tif" : type));
        // Equal bytes show that the photo was not encoded again on its way.
        EXPECT_EQ(testsupport::fileBytes(*path), testsupport::fileBytes(photo));
        const Result<QImage> written = readPictureFile(*path);
        ASSERT_TRUE(written);
        EXPECT_TRUE(testsupport::showsCorner(*written, 1));
    }
}

TEST(DroppedFiles, ImageNamesAreMadeSafe) {
    struct Case {
        std::string url;
        std::string subtype;
        std::string name;
    };
    // Limits are in bytes: 300 x's are cut to 255, with no extension added. In the last row 254 +
    // 2 bytes of UTF-8 make 256, and a cut at 255 would split the final character, so all of it
    // goes and 254 remain.
    const std::vector<Case> cases = {
        {"a/b.jpg", "jpeg", "ab.jpg"},
        {"..", "jpeg", "Dropped Image.jpg"},
        {".hidden.gif", "gif", "hidden.gif"},
        {"", "svg+xml", "Dropped Image.svg"},
        {"", "", "Dropped Image.png"},
        {std::string(300, 'x'), "png", std::string(255, 'x')},
        {std::string(254, 'x') + "\u00E9", "png", std::string(254, 'x')},  // not cut inside a character
    };
    for (const Case& c : cases) EXPECT_EQ(droppedImageName(c.url, c.subtype), c.name) << c.url;
}

}  // namespace
}  // namespace lumivane
