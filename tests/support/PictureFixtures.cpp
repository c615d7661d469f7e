/*
 * Makes photos of one known picture, red with a blue corner, and checks whether a decoded picture
 * shows it the right way up. cornerPhoto either draws it with Qt and encodes it through libheif,
 * or has ffmpeg draw the same shapes. The EXIF functions work on the bytes of a finished file and
 * add an orientation without touching the encoded picture. On the checking side, showsCorner
 * compares size and two sample pixels with what cornerLook expects.
 */
#include "support/PictureFixtures.h"

#include <QPainter>

#include <libheif/heif.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace lumivane::testsupport {

QImage cornerPicture() {
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 16, 16, Qt::blue);
    return picture;
}

// The blue point is the square's middle, (8, 8), moved as the picture is: a quarter turn clockwise
// takes (x, y) to (32 - y, x), hence (24, 8) for 6. The red point is just a spot well clear of the
// square. Values without a case get the same answer as 1.
CornerLook cornerLook(int orientation) {
    switch (orientation) {
        case 6: return {32, 64, 24, 8, 8, 40};
        case 3: return {64, 32, 56, 24, 8, 8};
        case 5: return {32, 64, 8, 8, 24, 56};
        default: return {64, 32, 8, 8, 56, 24};
    }
}

namespace {

bool near(QRgb pixel, QColor colour) {
    // Wide enough for lossy encoding, yet no pixel can pass as both colours: red needs a red
    // channel of at least 215, blue one of at most 40.
    constexpr int tolerance = 40;
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

std::string colourOf(QRgb pixel) {
    return "(" + std::to_string(qRed(pixel)) + ", " + std::to_string(qGreen(pixel)) + ", " + std::to_string(qBlue(pixel)) +
           ")";
}

}  // namespace

::testing::AssertionResult showsCorner(const QImage& picture, int orientation) {
    // The size is compared first so that both sample points lie inside the picture when read; a
    // null image fails here as 0 x 0.
    const CornerLook look = cornerLook(orientation);
    if (picture.size() != QSize(look.width, look.height))
        return ::testing::AssertionFailure() << "the picture is " << picture.width() << " x " << picture.height()
                                             << ", not " << look.width << " x " << look.height;
    const QRgb blue = picture.pixel(look.blueX, look.blueY), red = picture.pixel(look.redX, look.redY);
    if (!near(blue, Qt::blue)) return ::testing::AssertionFailure() << "the square is " << colourOf(blue);
    if (!near(red, Qt::red)) return ::testing::AssertionFailure() << "beside the square is " << colourOf(red);
    return ::testing::AssertionSuccess();
}

namespace {

// One deleter with an overload for each libheif type, so Owned<T> picks the matching release
// function by pointer type.
struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image* image) const { heif_image_release(image); }
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
    void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};
template <class T>
using Owned = std::unique_ptr<T, HeifFree>;

// Records a test failure that names the step, without ending the test; the result lets the caller
// stop.
bool succeeded(const heif_error& error, const char* what) {
    EXPECT_EQ(error.code, heif_error_Ok) << what << ": " << (error.message ? error.message : "");
    return error.code == heif_error_Ok;
}

}  // namespace

bool writeHeic(const std::filesystem::path& path, const QImage& picture, int orientation) {
    // Three bytes a pixel in red, green, blue order, matching the interleaved layout asked of
    // libheif below.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    Owned<heif_context> context(heif_context_alloc());
    heif_image* made = nullptr;
    if (!succeeded(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &made),
                   "image"))
        return false;
    Owned<heif_image> image(made);
    if (!succeeded(heif_image_add_plane(image.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8), "plane"))
        return false;
    int stride = 0;
    uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    // Copied row by row because Qt and libheif may pad rows differently. Just the pixels are
    // copied, 64 * 3 = 192 bytes for a row of cornerPicture().
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(pixels + static_cast<std::ptrdiff_t>(y) * stride, rgb.constScanLine(y),
                    static_cast<std::size_t>(rgb.width()) * 3);

    heif_encoder* encoder = nullptr;
    if (!succeeded(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder), "encoder"))
        return false;
    // Declared after `context`, so the encoder is released before the context it came from.
    Owned<heif_encoder> held(encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    Owned<heif_encoding_options> options(heif_encoding_options_alloc());
    // libheif numbers its orientations as EXIF does, so the value needs no mapping.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    return succeeded(heif_context_encode_image(context.get(), image.get(), encoder, options.get(), nullptr), "encode") &&
           succeeded(heif_context_write_to_file(context.get(), path.c_str()), "write");
}

namespace {

// A little-endian TIFF header and one IFD with the orientation tag, as EXIF data holds it.
std::string exifOrientation(int orientation) {
    const unsigned char tiff[] = {'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                  static_cast<unsigned char>(orientation), 0, 0, 0, 0, 0, 0, 0};
    // The explicit size keeps the zero bytes, at which a plain C string would end.
    return std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
}

// Lowest byte first: (10, 4) gives 0A 00 00 00. Bits beyond `bytes` are dropped, and `bytes` may
// be at most 4, the width of the value.
std::string littleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

}  // namespace

std::filesystem::path cornerPhoto(MediaFixtures& fixtures, const std::string& name) {
    const std::filesystem::path path = fixtures.folder() / name;
    std::string extension = path.extension().string();
    // Lowered just for choosing the encoder; the file keeps its name as given. The cast matters
    // because tolower is undefined for negative values.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".heic" || extension == ".heif") {
        // HEIC files bypass the map in MediaFixtures; the file's existence is what keeps them from
        // being made twice.
        if (!std::filesystem::exists(path) && !writeHeic(path, cornerPicture())) return {};
        return path;
    }
    // Drawn by ffmpeg; a GIF with a palette of its own colours, not dithered.
    std::string graph = "color=c=red:s=64x32:d=1:r=1,drawbox=x=0:y=0:w=16:h=16:c=blue:t=fill";
    // The frames are split because the palette has to be worked out from one copy before it is
    // applied to the other.
    if (extension == ".gif") graph += ",split[a][b];[a]palettegen[p];[b][p]paletteuse=dither=none";
    return fixtures.get(name, joined(lavfiInput(graph), Arguments{"-frames:v", "1"}));
}

std::string withExifOrientation(const std::string& jpeg, int orientation) {
    // The length of 6 keeps both zero bytes after "Exif".
    const std::string exif = std::string("Exif\0\0", 6) + exifOrientation(orientation);
    std::string segment = "\xFF\xE1";
    // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, written high byte
    // first as 00 22.
    std::size_t length = exif.size() + 2;
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    // The segment goes right after the two-byte start marker. Input shorter than that makes substr
    // throw std::out_of_range.
    return jpeg.substr(0, 2) + segment + exif + jpeg.substr(2);
}

std::string withWebpExifOrientation(const std::string& webp, int width, int height, int orientation) {
    // An extended file: a VP8X chunk that announces EXIF data and the canvas size, the picture's chunk
    // as it was, then the EXIF chunk.
    std::string body = "WEBP";
    // The chunk's 10 bytes are one of flags, three of zeros and two sizes of three, each stored
    // less one: a width of 64 is written as 63.
    body += "VP8X" + littleEndian(10, 4) + std::string(1, '\x08') + std::string(3, '\0') +
            littleEndian(static_cast<std::uint32_t>(width - 1), 3) + littleEndian(static_cast<std::uint32_t>(height - 1), 3);
    // Skips the old "RIFF", size and "WEBP", 12 bytes in all, which are written anew here.
    body += webp.substr(12);
    const std::string exif = exifOrientation(orientation);
    // RIFF chunks of odd length need a padding byte; these 26 bytes don't.
    body += "EXIF" + littleEndian(static_cast<std::uint32_t>(exif.size()), 4) + exif;
    // The size is taken once the body is complete and leaves out the eight bytes before it.
    return "RIFF" + littleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

}  // namespace lumivane::testsupport
