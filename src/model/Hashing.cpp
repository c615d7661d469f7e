/*
 * Hashes project values by walking their described fields. ValueHasher calls feed again for nested
 * values until it reaches a basic type, which goes to the Hasher. The template's body is in this
 * source file, so other files can use hashValue just for the types instantiated at the end.
 */
#include "model/Hashing.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "model/Fields.h"
#include "model/Hasher.h"

namespace lumivane {

namespace {

// A project value fed into a Hasher field by field.
class ValueHasher {
public:
    std::uint64_t value() const { return hasher_.value(); }

    void feed(double v) { hasher_.add(v); }
    void feed(std::int64_t v) { hasher_.add(v); }
    void feed(bool v) { hasher_.addFlag(v); }
    void feed(const std::string& v) { hasher_.addText(v); }
    void feed(const Uuid& v) { hasher_.add(v); }
    // Hashed like a text, length first, so bytes cannot run over into the next field unnoticed.
    void feed(const Bytes& v) { hasher_.addText(std::string_view(reinterpret_cast<const char*>(v.data()), v.size())); }
    void feed(const Date& v) { feed(v.sinceReferenceDate); }
    // Chosen for enumerations that have EnumTraits cases.
    template <class E>
        requires requires { EnumTraits<E>::cases; }
    void feed(E v) { hasher_.addText(rawValue(v)); }
    template <class T>
    void feed(const std::optional<T>& v) {
        // The flag keeps an empty optional apart from one that holds 0 or an empty text.
        feed(v.has_value());
        if (v) feed(*v);
    }
    template <fields::Described T>
    void feed(const T& v) {
        // field.member is a pointer to member. The order of the descriptions affects the hash.
        fields::forEach<T>([&](const auto& field) { feed(v.*(field.member)); });
    }

private:
    Hasher hasher_;
};

}  // namespace

template <class T>
std::size_t hashValue(const T& value) {
    ValueHasher h;
    h.feed(value);
    return static_cast<std::size_t>(h.value());
}

// A further type needs its own line here, or code elsewhere that hashes it will not link.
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
