/*
 * Reads one small picture back through pictureFileSize, readPictureFile and readPictureData and
 * compares its size, its pixels and the way it is turned. The file functions answer with a Result
 * that has two layers: an error when the path can't be opened as a file, and a success holding a
 * null image when the file opens but gives no picture. readPictureData works on bytes in memory
 * and gives the image directly. The fixtures supply the corner picture in each format, and the
 * tests alter copies of it in temporary folders.
 */
#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/image/PictureFile.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using namespace testsupport;

// The corner picture in each format, made once per test process.
class PictureFileTest : public MediaFixtureSuite {
protected:
    // An empty path is only recorded as a failure here, so the calling test runs on and fails
    // again where it reads the file.
    static fs::path photo(const std::string& name) {
        const fs::path path = cornerPhoto(*fixtures, name);
        EXPECT_FALSE(path.empty()) << name;
        return path;
    }
};

TEST_F(PictureFileTest, EveryKindOfPhotoReadsWithItsSizeAndPixels) {
    // The upper-case name is there because the extension's case must not matter.
    for (const char* name : {"photo.jpg", "photo.png", "photo.gif", "photo.bmp", "photo.tif", "photo.tiff", "photo.webp",
                             "photo.heic", "photo.heif", "PHOTO.HEIC"}) {
        SCOPED_TRACE(name);
        const fs::path path = photo(name);
        const Result<QSize> size = pictureFileSize(path);
        ASSERT_TRUE(size) << size.error().message;
        EXPECT_EQ(*size, QSize(64, 32));
        const Result<QImage> image = readPictureFile(path);
        ASSERT_TRUE(image) << image.error().message;
        // Orientation 1 is the picture as stored, neither turned nor mirrored.
        EXPECT_TRUE(showsCorner(*image, 1)) << name;
        // Made smaller, keeping its shape, when it is larger than asked.
        const Result<QImage> small = readPictureFile(path, 16);
        ASSERT_TRUE(small);
        // The longer side is brought to 16 and the other follows: 64 by 32 divided by 4 is 16 by
        // 8.
        EXPECT_EQ(small->size(), QSize(16, 8));
        const Result<QImage> larger = readPictureFile(path, 100);
        ASSERT_TRUE(larger);
        // Asking for 100 leaves 64 by 32 alone, since a picture is not enlarged.
        EXPECT_EQ(larger->size(), QSize(64, 32));
    }
    // The content decides when the extension is wrong.
    TempFolder folder;
    // The mismatch is tried both ways, as HEIC and the other formats may go through different
    // readers.
    fs::copy_file(photo("photo.heic"), folder / "heic-named.jpg");
    fs::copy_file(photo("photo.png"), folder / "png-named.heic");
    for (const char* name : {"heic-named.jpg", "png-named.heic"}) {
        const Result<QImage> image = readPictureFile(folder / name);
        ASSERT_TRUE(image) << name;
        EXPECT_TRUE(showsCorner(*image, 1)) << name;
    }
    // A dragged photo's bytes.
    EXPECT_TRUE(showsCorner(readPictureData(QByteArray::fromStdString(fileBytes(photo("photo.heic")))), 1)) << "HEIC bytes";
    EXPECT_TRUE(showsCorner(readPictureData(QByteArray::fromStdString(fileBytes(photo("photo.webp")))), 1)) << "WebP bytes";
}

// Phones store a photo as the sensor saw it, with how it is to be turned for showing.
TEST_F(PictureFileTest, PhotosComeUprightAsTheirFilesAsk) {
    TempFolder folder;
    // EXIF orientation 6 asks for a quarter turn clockwise when shown.
    putFile(folder / "turned.jpg", withExifOrientation(fileBytes(photo("photo.jpg")), 6));
    // 6 is a quarter turn, 3 a half turn, and 5 a quarter turn combined with mirroring, so a
    // reader that turns but forgets to mirror fails on 5.
    for (int orientation : {6, 3, 5}) {
        const std::string name = "turned-" + std::to_string(orientation);
        putFile(folder / (name + ".webp"), withWebpExifOrientation(fileBytes(photo("photo.webp")), 64, 32, orientation));
        ASSERT_TRUE(writeHeic(folder / (name + ".heic"), cornerPicture(), orientation));
        QImageWriter tiff(QString::fromStdString((folder / (name + ".tif")).string()), "tiff");
        // Qt names the transformation where EXIF numbers it, so each number is paired here with
        // its Qt equivalent.
        tiff.setTransformation(orientation == 6   ? QImageIOHandler::TransformationRotate90
                               : orientation == 3 ? QImageIOHandler::TransformationRotate180
                                                  : QImageIOHandler::TransformationFlipAndRotate90);
        ASSERT_TRUE(tiff.write(cornerPicture())) << tiff.errorString().toStdString();
    }
    const std::pair<const char*, int> cases[] = {
        {"turned.jpg", 6},     {"turned-6.webp", 6}, {"turned-3.webp", 3}, {"turned-5.webp", 5}, {"turned-6.heic", 6},
        {"turned-3.heic", 3}, {"turned-5.heic", 5},  {"turned-6.tif", 6},  {"turned-3.tif", 3},
        {"turned-5.tif", 5}};
    for (const auto& [name, orientation] : cases) {
        SCOPED_TRACE(name);
        const CornerLook look = cornerLook(orientation);
        const Result<QSize> size = pictureFileSize(folder / name);
        ASSERT_TRUE(size);
        // The size has to be the upright one: with a quarter turn (5 and 6) the 64 by 32 picture
        // becomes 32 by 64, with 3 it keeps its shape. Layout done from pictureFileSize would
        // otherwise not fit the image read later.
        EXPECT_EQ(*size, QSize(look.width, look.height));
        const Result<QImage> image = readPictureFile(folder / name);
        ASSERT_TRUE(image);
        EXPECT_TRUE(showsCorner(*image, orientation)) << name;
    }
}

TEST_F(PictureFileTest, WhatHoldsNoPictureGivesNone) {
    TempFolder folder;
    const std::string heic = fileBytes(photo("photo.heic"));
    // These files fail at different depths: no bytes at all, bytes of no known format, and a real
    // HEIC file cut at half its length or after 40 bytes.
    putFile(folder / "empty.heic", "");
    putFile(folder / "text.heic", "not a picture at all, only some words");
    putFile(folder / "garbage.webp", std::string(4096, '\x5a'));
    putFile(folder / "truncated.heic", heic.substr(0, heic.size() / 2));
    putFile(folder / "header-only.heif", heic.substr(0, 40));
    for (const char* name : {"empty.heic", "text.heic", "garbage.webp", "truncated.heic", "header-only.heif"}) {
        SCOPED_TRACE(name);
        const Result<QSize> size = pictureFileSize(folder / name);
        ASSERT_TRUE(size) << "the file itself opens";
        const Result<QImage> image = readPictureFile(folder / name);
        // Unreadable content is a success with a null image, so callers must check isNull() as
        // well as the Result.
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isNull());
        // Half a HEIC file may still hold the part that tells its size, so either answer is
        // accepted for it.
        if (std::string(name) != "truncated.heic") {
            EXPECT_TRUE(size->isEmpty());
        }
    }
    EXPECT_TRUE(readPictureData(QByteArray::fromStdString(heic.substr(0, 40))).isNull());

    // Only regular files are read: a pipe is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((folder / "pipe.heic").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.heif");
    for (const char* name : {"pipe.heic", "folder.heif", "missing.heic"}) {
        // Here the Result itself fails, unlike the files above, which open but hold no picture.
        EXPECT_FALSE(pictureFileSize(folder / name)) << name;
        EXPECT_FALSE(readPictureFile(folder / name)) << name;
    }
}

// A photo that would take more memory than a picture may is not decoded, whichever reader it needs.
TEST_F(PictureFileTest, PhotosPastTheMemoryLimitAreNotDecoded) {
    TempFolder folder;
    // Four bytes a pixel make 1024 × 512 × 4 = 2,097,152 bytes, twice the limit set below.
    QImage large(1024, 512, QImage::Format_RGB32);
    large.fill(Qt::red);
    ASSERT_TRUE(writeHeic(folder / "large.heic", large));
    ASSERT_TRUE(large.save(QString::fromStdString((folder / "large.png").string())));
    // Read under the ordinary limit first, so that the null image further down can be put down to
    // the lowered limit.
    EXPECT_EQ(readPictureFile(folder / "large.heic")->size(), QSize(1024, 512));
    // A limit of one megabyte, where the photos need two; the limit is the process's, so it is put back.
    struct Limit {
        // The member initializer runs before the constructor's body, so it keeps the old limit
        // before that is replaced.
        int kept = QImageReader::allocationLimit();
        Limit() { QImageReader::setAllocationLimit(1); }
        // Done in a destructor because a failed ASSERT returns from the test early, and the low
        // limit would then reach later tests.
        ~Limit() { QImageReader::setAllocationLimit(kept); }
    } small;
    for (const char* name : {"large.heic", "large.png"}) {
        const Result<QImage> image = readPictureFile(folder / name);
        // Going past the limit is reported like undecodable content: a success with a null image.
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isNull()) << name;
    }
}

}  // namespace
}  // namespace lumivane
