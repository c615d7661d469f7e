#include "agents/FramePng.h"

#include <QBuffer>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatch/ConcurrentFor.h"

namespace lumivane {

namespace {

// Rows filtered before the compressor is given them.
constexpr int bandRows = 16;

bool opaque(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return true;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (!std::all_of(row, row + picture.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; })) return false;
    }
    return true;
}

void appendBigEndian(QByteArray& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                           static_cast<char>(value)};
    out.append(bytes, 4);
}

// A chunk: its length, type, data and the CRC of type and data.
void appendChunk(QByteArray& out, const char (&type)[5], const unsigned char* data, std::size_t size) {
    appendBigEndian(out, static_cast<std::uint32_t>(size));
    out.append(type, 4);
    if (size) out.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// The predictor of the Paeth filter: whichever of left, above and upper left is nearest to
// left + above − upper left, in that order on ties.
inline int paeth(int left, int above, int upperLeft) {
    const int toLeft = std::abs(above - upperLeft);
    const int toAbove = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + above - 2 * upperLeft);
    if (toLeft <= toAbove && toLeft <= toUpperLeft) return left;
    return toAbove <= toUpperLeft ? above : upperLeft;
}

// One row's bytes after the filter type: each byte less the Paeth prediction from the byte a pixel to its
// left, the one above and the one above that (zero beyond the picture's edges).
void paethRow(const unsigned char* row, const unsigned char* above, std::size_t bytes, unsigned char* out) {
    std::size_t i = 0;
    for (; i < std::min<std::size_t>(3, bytes); ++i) out[i] = static_cast<unsigned char>(row[i] - paeth(0, above[i], 0));
#if defined(__SSE2__)
    // Eight bytes at a time in 16-bit lanes, with the scalar form's order on ties: left, above, upper left.
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [zero](const unsigned char* p) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
    };
    const auto absolute = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    for (; i + 8 <= bytes; i += 8) {
        const __m128i left = widen(row + i - 3), up = widen(above + i), upLeft = widen(above + i - 3);
        const __m128i fromUp = _mm_sub_epi16(up, upLeft), fromLeft = _mm_sub_epi16(left, upLeft);
        const __m128i toLeft = absolute(fromUp), toAbove = absolute(fromLeft);
        const __m128i toUpperLeft = absolute(_mm_add_epi16(fromUp, fromLeft));
        const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(toLeft, toAbove), _mm_cmpgt_epi16(toLeft, toUpperLeft));
        const __m128i upperLeftWins = _mm_cmpgt_epi16(toAbove, toUpperLeft);
        const __m128i aboveOrUpperLeft =
            _mm_or_si128(_mm_and_si128(upperLeftWins, upLeft), _mm_andnot_si128(upperLeftWins, up));
        const __m128i prediction =
            _mm_or_si128(_mm_and_si128(notLeft, aboveOrUpperLeft), _mm_andnot_si128(notLeft, left));
        const __m128i bytesHere = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(bytesHere, _mm_packus_epi16(prediction, zero)));
    }
#endif
    for (; i < bytes; ++i) out[i] = static_cast<unsigned char>(row[i] - paeth(row[i - 3], above[i], above[i - 3]));
}

QByteArray qtPng(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, "PNG") ? bytes : QByteArray();
}

}  // namespace

QByteArray FramePng::encode(const QImage& picture) {
    if (picture.isNull()) return {};
    if (!opaque(picture)) return qtPng(picture);
    // The 32-bit formats hold an opaque pixel's red, green and blue as they are (premultiplying by full
    // alpha changes nothing); others are converted first.
    const QImage::Format format = picture.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    const QImage rgb = direct ? picture : picture.convertToFormat(QImage::Format_RGB32);
    const int width = rgb.width(), height = rgb.height();
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t filteredBytes = (rowBytes + 1) * static_cast<std::size_t>(height);

    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return {};
    const std::size_t bound = deflateBound(&stream, static_cast<uLong>(filteredBytes));
    const std::unique_ptr<unsigned char[]> compressed(new unsigned char[bound]);
    const std::unique_ptr<unsigned char[]> filtered(new unsigned char[filteredBytes]);

    // Rows are filtered on one thread while those already filtered are compressed on another: zlib's
    // output doesn't depend on how its input arrives.
    std::mutex lock;
    std::condition_variable more;
    int rowsFiltered = 0;  // guarded by lock
    int finished = Z_OK;
    runConcurrently(2, [&](int task) {
        if (task == 0) {
            // Each row: its filter type (4, Paeth), then R G B per pixel less the prediction.
            std::vector<unsigned char> above(rowBytes, 0), row(rowBytes);
            for (int y = 0; y < height; ++y) {
                const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    row[3 * x] = static_cast<unsigned char>(qRed(pixels[x]));
                    row[3 * x + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
                    row[3 * x + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
                }
                unsigned char* out = filtered.get() + static_cast<std::size_t>(y) * (rowBytes + 1);
                out[0] = 4;
                paethRow(row.data(), above.data(), rowBytes, out + 1);
                std::swap(above, row);
                if ((y + 1) % bandRows == 0 || y + 1 == height) {
                    std::lock_guard hold(lock);
                    rowsFiltered = y + 1;
                    more.notify_one();
                }
            }
            return;
        }
        stream.next_out = compressed.get();
        stream.avail_out = static_cast<uInt>(bound);
        for (int fed = 0; fed < height;) {
            int ready;
            {
                std::unique_lock hold(lock);
                more.wait(hold, [&] { return rowsFiltered > fed; });
                ready = rowsFiltered;
            }
            stream.next_in = filtered.get() + static_cast<std::size_t>(fed) * (rowBytes + 1);
            stream.avail_in = static_cast<uInt>(static_cast<std::size_t>(ready - fed) * (rowBytes + 1));
            finished = deflate(&stream, ready == height ? Z_FINISH : Z_NO_FLUSH);
            if (finished != Z_OK && finished != Z_STREAM_END) break;
            fed = ready;
        }
    });
    const std::size_t size = stream.total_out;
    deflateEnd(&stream);
    if (finished != Z_STREAM_END) return {};

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB; compression, filter method and interlacing all 0
    appendChunk(png, "IHDR", header, sizeof header);
    appendChunk(png, "IDAT", compressed.get(), size);
    appendChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace lumivane
