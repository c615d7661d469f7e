#include "model/Hashing.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "model/Fields.h"

namespace lumivane {

namespace {

// 64-bit FNV-1a over the bytes fed in.
class Hasher {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) { state_ ^= p[i]; state_ *= 1099511628211ull; }
    }
    void text(std::string_view s) {
        std::uint64_t n = s.size();
        bytes(&n, sizeof n);
        bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return state_; }

    void feed(double v) {
        if (v == 0) v = 0;  // -0 hashes as +0
        bytes(&v, sizeof v);
    }
    void feed(std::int64_t v) { bytes(&v, sizeof v); }
    void feed(bool v) { std::uint8_t b = v; bytes(&b, 1); }
    void feed(const std::string& v) { text(v); }
    void feed(const Uuid& v) { bytes(v.bytes().data(), v.bytes().size()); }
    void feed(const Bytes& v) { text(std::string_view(reinterpret_cast<const char*>(v.data()), v.size())); }
    void feed(const Date& v) { feed(v.sinceReferenceDate); }
    template <class E>
        requires requires { EnumTraits<E>::cases; }
    void feed(E v) { text(rawValue(v)); }
    template <class T>
    void feed(const std::optional<T>& v) {
        feed(v.has_value());
        if (v) feed(*v);
    }
    template <fields::Described T>
    void feed(const T& v) {
        fields::forEach<T>([&](const auto& field) { feed(v.*(field.member)); });
    }

private:
    std::uint64_t state_ = 1469598103934665603ull;
};

}  // namespace

template <class T>
std::size_t hashValue(const T& value) {
    Hasher h;
    h.feed(value);
    return static_cast<std::size_t>(h.value());
}

template std::size_t hashValue(const RGBA&);
template std::size_t hashValue(const TextStyle&);
template std::size_t hashValue(const Track&);
template std::size_t hashValue(const Clip&);
template std::size_t hashValue(const MediaAsset&);
template std::size_t hashValue(const Marker&);
template std::size_t hashValue(const Transition&);
template std::size_t hashValue(const TransitionEdge&);
template std::size_t hashValue(const ClipTransform&);
template std::size_t hashValue(const ZoomMove&);
template std::size_t hashValue(const ReverseSource&);
template std::size_t hashValue(const ColorGrade&);
template std::size_t hashValue(const WheelPoint&);
template std::size_t hashValue(const SpeedRamp&);
template std::size_t hashValue(const MediaFolder&);
template std::size_t hashValue(const CaptionTrack&);
template std::size_t hashValue(const CaptionStyle&);
template std::size_t hashValue(const CaptionFix&);
template std::size_t hashValue(const MagicHistory::Entry&);

}  // namespace lumivane
