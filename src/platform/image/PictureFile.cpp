#include "platform/image/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/files/RegularFile.h"

namespace lumivane {

namespace {

// libheif's objects, each held by one owner that frees it with the library's own function.
struct HeifFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
    void operator()(heif_image* image) const { heif_image_release(image); }
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
template <class T>
using HeifOwned = std::unique_ptr<T, HeifFree>;

// libheif reads through the Qt device, so that it reads the very file that was checked to be regular.
QIODevice& deviceOf(void* userdata) { return *static_cast<QIODevice*>(userdata); }

const heif_reader deviceReader = {
    1,
    [](void* device) -> int64_t { return deviceOf(device).pos(); },
    [](void* data, size_t size, void* device) -> int {
        return deviceOf(device).read(static_cast<char*>(data), static_cast<qint64>(size)) == static_cast<qint64>(size)
                   ? 0
                   : 1;
    },
    [](int64_t position, void* device) -> int { return deviceOf(device).seek(position) ? 0 : 1; },
    [](int64_t size, void* device) -> heif_reader_grow_status {
        return size <= deviceOf(device).size() ? heif_reader_grow_status_size_reached
                                               : heif_reader_grow_status_size_beyond_eof;
    },
};

// The primary picture of a HEIF file (HEIC, HEIF), as libheif opens it.
class HeifPicture {
public:
    // Nothing when the device doesn't hold a HEIF file that libheif can open.
    static std::optional<HeifPicture> open(QIODevice& device) {
        if (!device.seek(0)) return std::nullopt;
        const QByteArray head = device.read(12);
        if (head.size() < 12 || !device.seek(0)) return std::nullopt;
        if (heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), static_cast<int>(head.size())) ==
            heif_filetype_no)
            return std::nullopt;
        HeifOwned<heif_context> context(heif_context_alloc());
        if (!context || heif_context_read_from_reader(context.get(), &deviceReader, &device, nullptr).code !=
                            heif_error_Ok)
            return std::nullopt;
        heif_image_handle* primary = nullptr;
        if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok) return std::nullopt;
        return HeifPicture(std::move(context), HeifOwned<heif_image_handle>(primary));
    }

    // The size once the stored rotation and mirroring are applied.
    QSize size() const {
        return {heif_image_handle_get_width(handle_.get()), heif_image_handle_get_height(handle_.get())};
    }

    // The picture upright (libheif applies the stored transformations as it decodes); null when it won't
    // decode, or would take more memory than Qt's readers may take for a picture.
    QImage decode() const {
        const QSize size = this->size();
        const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
        if (size.isEmpty() || (limit > 0 && qint64(size.width()) * size.height() * 4 > limit)) return {};
        const bool alpha = heif_image_handle_has_alpha_channel(handle_.get()) != 0;
        HeifOwned<heif_decoding_options> options(heif_decoding_options_alloc());
        heif_image* decoded = nullptr;
        if (heif_decode_image(handle_.get(), &decoded, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
                .code != heif_error_Ok)
            return {};
        HeifOwned<heif_image> image(decoded);
        int stride = 0;
        const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
        const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
        if (!pixels || width < 1 || height < 1) return {};
        const QImage view(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        // Into a picture of its own, in the forms Qt's readers give.
        return view.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }

private:
    HeifPicture(HeifOwned<heif_context> context, HeifOwned<heif_image_handle> handle)
        : context_(std::move(context)), handle_(std::move(handle)) {}

    HeifOwned<heif_context> context_;
    HeifOwned<heif_image_handle> handle_;
};

// How EXIF orientation `value` turns a picture for showing.
QImageIOHandler::Transformations exifTransformation(unsigned value) {
    switch (value) {
        case 2: return QImageIOHandler::TransformationMirror;
        case 3: return QImageIOHandler::TransformationRotate180;
        case 4: return QImageIOHandler::TransformationFlip;
        case 5: return QImageIOHandler::TransformationFlipAndRotate90;
        case 6: return QImageIOHandler::TransformationRotate90;
        case 7: return QImageIOHandler::TransformationMirrorAndRotate90;
        case 8: return QImageIOHandler::TransformationRotate270;
        default: return QImageIOHandler::TransformationNone;
    }
}

// The orientation in EXIF data (a TIFF structure, after an optional "Exif\0\0"): the Orientation tag
// of its first directory; none when it has no such tag or can't be read.
QImageIOHandler::Transformations exifOrientation(QByteArray exif) {
    if (exif.startsWith(QByteArray("Exif\0\0", 6))) exif.remove(0, 6);
    const auto* bytes = reinterpret_cast<const unsigned char*>(exif.constData());
    const qsizetype size = exif.size();
    if (size < 8) return QImageIOHandler::TransformationNone;
    const bool little = bytes[0] == 'I' && bytes[1] == 'I';
    if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) return QImageIOHandler::TransformationNone;
    auto number = [&](qsizetype at, int length) -> quint32 {
        quint32 value = 0;
        for (int i = 0; i < length; ++i)
            value |= quint32(bytes[at + i]) << (8 * (little ? i : length - 1 - i));
        return value;
    };
    if (number(2, 2) != 42) return QImageIOHandler::TransformationNone;
    const quint32 directory = number(4, 4);
    if (directory > quint32(size) - 2) return QImageIOHandler::TransformationNone;
    const quint32 entries = number(directory, 2);
    for (quint32 i = 0; i < entries; ++i) {
        const qsizetype entry = qsizetype(directory) + 2 + qsizetype(i) * 12;
        if (entry + 12 > size) break;
        // The Orientation tag, a SHORT held in the entry itself.
        if (number(entry, 2) == 0x0112 && number(entry + 2, 2) == 3) return exifTransformation(number(entry + 8, 2));
    }
    return QImageIOHandler::TransformationNone;
}

// The EXIF orientation that a WebP file stores in its EXIF chunk, which Qt's WebP reader doesn't apply;
// none for any other file. Leaves the device at its start.
QImageIOHandler::Transformations webpOrientation(QIODevice& device) {
    constexpr qint64 largestExif = 1 << 20;
    QImageIOHandler::Transformations found = QImageIOHandler::TransformationNone;
    if (!device.seek(0)) return found;
    const QByteArray head = device.read(12);
    if (head.size() == 12 && head.startsWith("RIFF") && head.mid(8) == "WEBP") {
        for (;;) {
            const QByteArray chunk = device.read(8);
            if (chunk.size() < 8) break;
            const auto* length = reinterpret_cast<const unsigned char*>(chunk.constData() + 4);
            const qint64 size = qint64(length[0]) | qint64(length[1]) << 8 | qint64(length[2]) << 16 |
                                qint64(length[3]) << 24;
            if (chunk.startsWith("EXIF")) {
                if (size <= largestExif) found = exifOrientation(device.read(size));
                break;
            }
            if (!device.seek(device.pos() + size + (size & 1))) break;
        }
    }
    device.seek(0);
    return found;
}

// The picture turned as `transformation` says (mirrored, flipped, then turned a quarter clockwise).
QImage transformed(QImage image, QImageIOHandler::Transformations transformation) {
    if (transformation == QImageIOHandler::TransformationNone || image.isNull()) return image;
    image = image.mirrored(transformation & QImageIOHandler::TransformationMirror,
                           transformation & QImageIOHandler::TransformationFlip);
    if (transformation & QImageIOHandler::TransformationRotate90) image = image.transformed(QTransform().rotate(90));
    return image;
}

// The picture made smaller to fit `longestSide` when it is larger (0: any size).
QImage fitted(QImage image, int longestSide) {
    if (longestSide > 0 && !image.isNull() && std::max(image.width(), image.height()) > longestSide)
        image = image.scaled(longestSide, longestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// What is left to turn once Qt's reader has turned the picture as it finds it stored: the orientation of
// a WebP file's EXIF chunk, unless the reader found one itself.
QImageIOHandler::Transformations leftToTurn(QImageReader& reader, QImageIOHandler::Transformations webp) {
    return reader.transformation() == QImageIOHandler::TransformationNone ? webp
                                                                          : QImageIOHandler::TransformationNone;
}

QSize uprightSize(QIODevice& device, const QByteArray& format) {
    {
        const QImageIOHandler::Transformations webp = webpOrientation(device);
        QImageReader reader(&device, format);
        if (reader.canRead()) {
            QSize size = reader.size();
            // EXIF orientations 5 to 8 turn the picture by a quarter.
            if ((reader.transformation() | leftToTurn(reader, webp)) & QImageIOHandler::TransformationRotate90)
                size.transpose();
            return size;
        }
    }
    if (auto heif = HeifPicture::open(device)) return heif->size();
    return {};
}

QImage uprightPicture(QIODevice& device, const QByteArray& format, int longestSide) {
    {
        const QImageIOHandler::Transformations webp = webpOrientation(device);
        QImageReader reader(&device, format);
        if (reader.canRead()) {
            const QImageIOHandler::Transformations left = leftToTurn(reader, webp);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (longestSide > 0 && std::max(size.width(), size.height()) > longestSide)
                reader.setScaledSize(size.scaled(longestSide, longestSide, Qt::KeepAspectRatio));
            return fitted(transformed(reader.read(), left), longestSide);
        }
    }
    if (auto heif = HeifPicture::open(device)) return fitted(heif->decode(), longestSide);
    return {};
}

// Hands `use` the opened file and the format its extension names (lower case, without the dot).
template <class T, class Use>
Result<T> withPictureFile(const std::filesystem::path& path, Use use) {
    auto file = RegularFile::open(path);
    if (!file) return file.error();
    QFile device;
    if (!device.open(file->descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return Error{ErrorKind::io, device.errorString().toStdString()};
    std::string format = path.extension().string();
    if (!format.empty()) format.erase(0, 1);  // the dot
    return T(use(device, QByteArray::fromStdString(format).toLower()));
}

}  // namespace

Result<QSize> pictureFileSize(const std::filesystem::path& path) {
    return withPictureFile<QSize>(path, uprightSize);
}

Result<QImage> readPictureFile(const std::filesystem::path& path, int longestSide) {
    return withPictureFile<QImage>(
        path, [longestSide](QIODevice& device, const QByteArray& format) { return uprightPicture(device, format, longestSide); });
}

QImage readPictureData(const QByteArray& bytes) {
    QByteArray held = bytes;
    QBuffer buffer(&held);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    return uprightPicture(buffer, {}, 0);
}

}  // namespace lumivane
