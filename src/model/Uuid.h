#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumivane {

// A 16-byte identity. Written upper-case in the 8-4-4-4-12 form; read in either case.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default;  // all zero
    constexpr explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // A new random (version 4) identity. Any thread.
    static Uuid random();
    // Exactly 36 characters, hexadecimal digits of either case with hyphens at 8, 13, 18 and 23.
    static std::optional<Uuid> parse(std::string_view text);

    std::string string() const;
    const Bytes& bytes() const { return bytes_; }
    bool isNil() const { return *this == Uuid(); }

    // Byte by byte from the first, compared as two big-endian words: maps keyed by ids compare often.
    friend constexpr std::strong_ordering operator<=>(const Uuid& a, const Uuid& b) {
        if (const auto high = word(a.bytes_, 0) <=> word(b.bytes_, 0); high != 0) return high;
        return word(a.bytes_, 8) <=> word(b.bytes_, 8);
    }
    friend constexpr bool operator==(const Uuid&, const Uuid&) = default;

private:
    static constexpr std::uint64_t word(const Bytes& bytes, std::size_t at) {
        if (!std::is_constant_evaluated()) {
            // One load and, on little-endian machines, one byte swap.
            std::uint64_t loaded;
            std::memcpy(&loaded, bytes.data() + at, 8);
            if constexpr (std::endian::native == std::endian::little) loaded = __builtin_bswap64(loaded);
            return loaded;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) value = (value << 8) | bytes[at + i];
        return value;
    }

    Bytes bytes_{};
};

namespace detail {
constexpr Uuid placeholderUuid(std::uint8_t last) {
    Uuid::Bytes b{};
    b[15] = last;
    return Uuid(b);
}
}  // namespace detail

// Stand-ins, as a clip's trackID, for the new video or audio track that a drop is about to create.
inline constexpr Uuid newVideoTrackID = detail::placeholderUuid(0xA1);  // 00000000-0000-0000-0000-0000000000A1
inline constexpr Uuid newAudioTrackID = detail::placeholderUuid(0xA2);  // 00000000-0000-0000-0000-0000000000A2

}  // namespace lumivane

// The two halves folded and mixed (the splitmix64 finaliser), so that ids differing in any byte, the
// placeholders included, spread over the buckets. Word-wide: sets of clip ids are searched once per
// clip on every edit step of a large project.
template <>
struct std::hash<lumivane::Uuid> {
    std::size_t operator()(const lumivane::Uuid& id) const noexcept {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, id.bytes().data(), 8);
        std::memcpy(&high, id.bytes().data() + 8, 8);
        std::uint64_t h = low ^ (high * 0x9E3779B97F4A7C15ull);
        h ^= h >> 30;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 27;
        h *= 0x94D049BB133111EBull;
        h ^= h >> 31;
        return static_cast<std::size_t>(h);
    }
};
