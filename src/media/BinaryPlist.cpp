/*
 * Writes a list of byte strings as a binary property list and reads that one shape back: an array
 * at the root whose elements are data objects. The bytes are a header, the objects, a table of
 * object offsets and a trailer that locates the table. Encoding goes front to back and notes each
 * object's offset on the way; decoding starts at the trailer and follows offsets to the array and
 * then to its items. Every offset and count read is checked against the bounds before use, and a
 * failure gives nullopt rather than part of the list.
 */
#include "media/BinaryPlist.h"

#include <cstdint>
#include <cstring>

namespace lumivane::BinaryPlist {

namespace {

// The array also holds a terminating null, which is not part of the format; headerSize leaves it
// out.
constexpr char magic[] = "bplist00";
constexpr std::size_t headerSize = 8;
constexpr std::size_t trailerSize = 32;

constexpr std::uint8_t intMarker = 0x10;
constexpr std::uint8_t dataMarker = 0x40;
constexpr std::uint8_t arrayMarker = 0xA0;
constexpr std::uint8_t countFollows = 0x0F;  // low nibble: the count is an integer object after the marker

// Bytes needed for value, as 1, 2, 4 or 8.
int widthFor(std::uint64_t value) {
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFF) return 4;
    return 8;
}

void putBigEndian(QByteArray& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An object's marker with its count: in the low nibble below 15, else as an integer object after it.
void putMarker(QByteArray& out, std::uint8_t type, std::uint64_t count) {
    if (count < countFollows) {
        out.append(static_cast<char>(type | count));
        return;
    }
    out.append(static_cast<char>(type | countFollows));
    const int width = widthFor(count);
    // The integer's marker holds the power of two of its width rather than the width itself.
    const int power = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
    out.append(static_cast<char>(intMarker | power));
    putBigEndian(out, count, width);
}

// Decodes a view it doesn't own, so the bytes must outlive the reader. read sets the table's place
// and end_ from the trailer first; markerAt and objectOffset rely on them.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::uint64_t> unsignedAt(std::size_t offset, std::size_t width) const {
        // The offset is compared with the size before the subtraction, which would otherwise wrap
        // round for an offset past the end.
        if (width < 1 || width > 8 || offset > bytes_.size() || bytes_.size() - offset < width) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[offset + i]);
        return value;
    }

    // The marker at offset with its count; `body` becomes the offset of what follows the count.
    std::optional<std::pair<std::uint8_t, std::uint64_t>> markerAt(std::size_t offset, std::size_t& body) const {
        if (offset >= end_) return std::nullopt;
        const auto marker = static_cast<std::uint8_t>(bytes_[offset]);
        const std::uint8_t type = marker & 0xF0;
        std::uint64_t count = marker & 0x0F;
        body = offset + 1;
        if (count == countFollows) {
            if (body >= end_) return std::nullopt;
            const auto intByte = static_cast<std::uint8_t>(bytes_[body]);
            // Only widths of 1, 2, 4 and 8 bytes are accepted, which is what fits the 64-bit
            // count.
            if ((intByte & 0xF0) != intMarker || (intByte & 0x0F) > 3) return std::nullopt;
            const std::size_t width = std::size_t{1} << (intByte & 0x0F);
            auto value = unsignedAt(body + 1, width);
            // unsignedAt checks against all the bytes; this keeps the count from running on into
            // the offset table. On success body is therefore at most end_, so callers may subtract
            // it without wrapping.
            if (!value || body + 1 + width > end_) return std::nullopt;
            count = *value;
            body += 1 + width;
        }
        return std::make_pair(type, count);
    }

    std::optional<std::vector<QByteArray>> read() {
        if (bytes_.size() < headerSize + trailerSize || bytes_.substr(0, headerSize) != magic) return std::nullopt;
        const std::size_t trailer = bytes_.size() - trailerSize;
        const std::size_t offsetWidth = static_cast<std::uint8_t>(bytes_[trailer + 6]);
        const std::size_t refWidth = static_cast<std::uint8_t>(bytes_[trailer + 7]);
        const auto objects = unsignedAt(trailer + 8, 8);
        const auto top = unsignedAt(trailer + 16, 8);
        const auto table = unsignedAt(trailer + 24, 8);
        if (offsetWidth < 1 || offsetWidth > 8 || refWidth < 1 || refWidth > 8 || !objects || !top || !table)
            return std::nullopt;
        // The offset table lies between the objects and the trailer.
        if (*objects == 0 || *top >= *objects || *table < headerSize || *table > trailer ||
            *objects > (trailer - *table) / offsetWidth)
            return std::nullopt;
        table_ = *table;
        offsetWidth_ = offsetWidth;
        objects_ = *objects;
        end_ = table_;  // objects end where the table begins

        std::size_t body = 0;
        auto root = objectOffset(*top);
        if (!root) return std::nullopt;
        auto marker = markerAt(*root, body);
        if (!marker || marker->first != arrayMarker) return std::nullopt;
        const std::uint64_t count = marker->second;
        // The references must fit before the table. The test also comes before reserve, so a false
        // count can't ask for more memory than the input could justify.
        if (count > (end_ - body) / refWidth) return std::nullopt;

        std::vector<QByteArray> items;
        items.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            auto ref = unsignedAt(body + i * refWidth, refWidth);
            if (!ref) return std::nullopt;
            auto item = objectOffset(*ref);
            if (!item) return std::nullopt;
            std::size_t data = 0;
            auto itemMarker = markerAt(*item, data);
            if (!itemMarker || itemMarker->first != dataMarker || itemMarker->second > end_ - data) return std::nullopt;
            // The constructor copies the bytes, so the items stay valid after the input is gone.
            items.emplace_back(bytes_.data() + data, static_cast<qsizetype>(itemMarker->second));
        }
        // An empty array ends here with an empty list, which callers can tell from nullopt.
        return items;
    }

private:
    std::optional<std::size_t> objectOffset(std::uint64_t object) const {
        if (object >= objects_) return std::nullopt;
        // The check above and the table's size test in read keep this product within the bytes. An
        // offset must also land among the objects, not in the header or the table.
        auto offset = unsignedAt(table_ + object * offsetWidth_, offsetWidth_);
        if (!offset || *offset < headerSize || *offset >= end_) return std::nullopt;
        return static_cast<std::size_t>(*offset);
    }

    std::string_view bytes_;
    std::size_t table_ = 0;
    std::size_t offsetWidth_ = 1;
    std::uint64_t objects_ = 0;
    std::size_t end_ = 0;
};

}  // namespace

QByteArray encodeDataArray(const std::vector<QByteArray>& items) {
    // Object 0 is the array; objects 1 … n are the items.
    const std::uint64_t objects = items.size() + 1;
    // The largest reference is the number of items: 255 items need one byte each, 256 need two.
    const int refWidth = widthFor(objects - 1);

    QByteArray out(magic, headerSize);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects);
    offsets.push_back(static_cast<std::uint64_t>(out.size()));
    putMarker(out, arrayMarker, items.size());
    for (std::uint64_t i = 1; i < objects; ++i) putBigEndian(out, i, refWidth);
    for (const QByteArray& item : items) {
        offsets.push_back(static_cast<std::uint64_t>(out.size()));
        putMarker(out, dataMarker, static_cast<std::uint64_t>(item.size()));
        out.append(item);
    }

    const auto table = static_cast<std::uint64_t>(out.size());
    // Offsets only grow as objects are appended, so the last one decides the width for all.
    const int offsetWidth = widthFor(offsets.back());
    for (std::uint64_t offset : offsets) putBigEndian(out, offset, offsetWidth);
    out.append(QByteArray(6, '\0'));  // unused, and the sort version 0
    out.append(static_cast<char>(offsetWidth));
    out.append(static_cast<char>(refWidth));
    putBigEndian(out, objects, 8);
    putBigEndian(out, 0, 8);  // the root is object 0
    putBigEndian(out, table, 8);
    return out;
}

std::optional<std::vector<QByteArray>> decodeDataArray(std::string_view bytes) { return Reader(bytes).read(); }

}  // namespace lumivane::BinaryPlist
