/*
 * Turns a Project into JSON text and back by walking the field list of each described type, with
 * overloads calling each other down the tree. A Reader or Writer pairs the JSON stream with a
 * KeyPath, whose scopes push a part before a value is handled and pop it afterwards. A problem is
 * thrown as a Failure that already holds the path, and the public functions turn it into a
 * badInput error. Reading checks the frame settings as soon as the project is filled, then the end
 * of the text, then that both top-level keys were there.
 */
#include "model/SavedDocument.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>
#include <vector>

#include "model/Base64.h"
#include "model/Fields.h"
#include "model/FrameSettings.h"
#include "model/JsonCursor.h"
#include "model/JsonWriter.h"

namespace lumivane::SavedDocument {

namespace {

using fields::Described;
using fields::Presence;
using Kind = JsonCursor::Kind;

// Holds for types with a list of cases in EnumTraits; it steers them to the overloads that use the
// raw string.
template <class T>
concept EnumType = requires { EnumTraits<T>::cases; };

// Tells optional members apart at compile time: they may be missing or null when read, and are
// left out when written empty.
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The key path being read or written ("project.clips[3].speed"), kept as a stack and turned
// into text only when something fails.
class KeyPath {
public:
    // Pops the last part when it is destroyed, so it must be kept in a named variable while its
    // value is handled; an unnamed one would pop at once. Scopes end in reverse order, also while
    // an exception unwinds, which keeps the stack matched to the nesting.
    struct Scope {
        KeyPath& path;
        ~Scope() { path.parts_.pop_back(); }
    };
    // Stores only a view, so the characters of k must outlive the scope. Literals and field keys
    // do, and the key given to skipUnknown is not overwritten until its scope has ended.
    Scope key(std::string_view k) { parts_.emplace_back(k); return Scope{*this}; }
    Scope index(std::size_t i) { parts_.emplace_back(i); return Scope{*this}; }
    // Owns its text, for keys made on the spot such as id.string().
    Scope mapKey(std::string k) { parts_.emplace_back(std::move(k)); return Scope{*this}; }
    bool empty() const { return parts_.empty(); }

    // A field key gets a dot before it unless it comes first, an index gets brackets, and a map
    // key gets brackets and quotes: field a, index 2 and map key k give a[2]["k"].
    std::string text() const {
        std::string s;
        for (const auto& p : parts_) {
            if (const auto* k = std::get_if<std::string_view>(&p)) {
                if (!s.empty()) s += '.';
                s += *k;
            } else if (const auto* i = std::get_if<std::size_t>(&p)) {
                s += '[' + std::to_string(*i) + ']';
            } else {
                s += "[\"" + std::get<std::string>(p) + "\"]";
            }
        }
        return s;
    }

private:
    std::vector<std::variant<std::string_view, std::size_t, std::string>> parts_;
};

// Thrown inside this file only; read() and write() turn it into an Error.
struct Failure {
    // The finished sentence, path included, since the scopes have popped their parts by the time a
    // public function catches it.
    std::string message;
};

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::null: return "null";
        case Kind::boolean: return "a Boolean";
        case Kind::number: return "a number";
        case Kind::string: return "a string";
        case Kind::array: return "an array";
        case Kind::object: return "an object";
    }
    return "a value";
}

// Whether a JSON number that does not fit a double is too small (it then reads as zero) rather than
// too large. Its decimal order decides: the digits before the point after the first that is not 0,
// less the zeros right after the point, plus the exponent.
bool belowSmallestDouble(std::string_view text) {
    // For 25e-400 the two digits give order 2, and 2 - 400 is not above 0, so it is too small. For
    // 0.05e400 the one zero after the point gives -1, and -1 + 400 is above 0, so it is too large.
    std::int64_t order = 0;
    bool significant = false;
    bool fraction = false;
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.') {
            fraction = true;
        } else if (!fraction) {
            significant = significant || text[i] != '0';
            if (significant) ++order;
        } else if (!significant) {
            if (text[i] != '0') significant = true;
            else --order;
        }
    }
    std::int64_t exponent = 0;
    bool negative = false;
    if (i < text.size()) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        // Capping at each step keeps a very long exponent from overflowing, while the cap still
        // outweighs the digits of any text shorter than a billion characters.
        for (; i < text.size(); ++i) exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
    }
    return order + (negative ? -exponent : exponent) <= 0;
}

// ---------------------------------------------------------------------------------------------
// Reading: typed values are filled in straight from the text, walking each type's field list.

class Reader {
public:
    explicit Reader(std::string_view text) : json(text) {}

    JsonCursor json;
    KeyPath path;

    // Builds the text before throwing, while the scopes still hold the path, so the scope of the
    // value at fault must be open when this is called.
    [[noreturn]] void fail(const std::string& what) { throw Failure{what + " at " + path.text() + "."}; }

    // Runs one step of reading; a syntax error inside it (a truncated file, nesting too deep) names
    // the key path as well as the byte.
    template <class Fn>
    void guarded(Fn&& step) {
        // Guards nest. The innermost one to catch a syntax error turns it into a Failure, which
        // the outer guards let through, so the deepest guarded path is the one reported. With no
        // path yet, the error goes on unchanged to the public function.
        try {
            step();
        } catch (const JsonCursor::SyntaxError& e) {
            if (path.empty()) throw;
            std::string message = e.message;
            if (!message.empty() && message.back() == '.') message.pop_back();
            throw Failure{message + ", at " + path.text() + "."};
        }
    }
    // Skips the value of a key this reader does not know.
    void skipUnknown(std::string_view key) {
        auto scope = path.key(key);
        guarded([&] { json.skipValue(); });
    }

    // Only peeks, so nothing is consumed on a mismatch. No caller asks for null, which makes a
    // null array element an error; null for a field of a described type is dealt with before its
    // value is read.
    void expect(Kind kind, const char* expected) {
        Kind found = json.peek();
        if (found != kind) fail(std::string("Expected ") + expected + ", found " + kindName(found));
    }

    void read(double& out) {
        expect(Kind::number, "a number");
        std::string_view text = json.readNumberText();
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // from_chars leaves out untouched when the number does not fit, so the zero has to be set
        // here: -1e-400 becomes -0.0, while 1e400 fails.
        if (ec == std::errc::result_out_of_range && belowSmallestDouble(text)) {
            out = text[0] == '-' ? -0.0 : 0.0;  // too small to tell from zero
        } else if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(out)) {
            fail("A number out of range");
        }
    }
    void read(std::int64_t& out) {
        expect(Kind::number, "an integer");
        std::string_view text = json.readNumberText();
        // Plain digits are parsed as an integer directly, because a double would round values
        // beyond 2^53 such as 9007199254740993.
        if (text.find_first_of(".eE") == std::string_view::npos) {
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
            if (ec != std::errc() || end != text.data() + text.size()) fail("An integer out of range");
            return;
        }
        // An integral value written with a fraction part or exponent (1920.0) still counts.
        double d = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        // A number too large stops here; one too small, such as 1e-400, goes on to the next test
        // and is refused there as a fraction.
        if (ec == std::errc::result_out_of_range && !belowSmallestDouble(text)) fail("An integer out of range");
        if (ec != std::errc() || d != std::floor(d)) fail("Expected an integer, found a number with a fraction");
        // The upper bound is 2^63, the first value an int64 cannot hold, so it is excluded, while
        // -2^63 fits. Casting a double outside this range would be undefined behaviour.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) fail("An integer out of range");
        out = static_cast<std::int64_t>(d);
    }
    void read(bool& out) {
        expect(Kind::boolean, "true or false");
        out = json.readBool();
    }
    void read(std::string& out) {
        expect(Kind::string, "a string");
        out = json.readString();
    }
    void read(Uuid& out) {
        expect(Kind::string, "a UUID string");
        std::string text = json.readString();
        auto id = Uuid::parse(text);
        if (!id) fail("Not a UUID: \"" + text + "\"");
        out = *id;
    }
    void read(Bytes& out) {
        expect(Kind::string, "a Base64 string");
        auto bytes = base64Decode(json.readString());
        if (!bytes) fail("Not valid Base64");
        out = std::move(*bytes);
    }
    void read(Date& out) { read(out.sinceReferenceDate); }

    template <EnumType E>
    void read(E& out) {
        expect(Kind::string, "a string");
        std::string text = json.readString();
        auto e = enumFromRaw<E>(text);
        if (!e) fail("Unknown value \"" + text + "\"");
        out = *e;
    }

    template <class T>
    void read(SharedList<T>& out) {
        expect(Kind::array, "an array");
        json.beginArray();
        // Elements gather in a plain vector and are handed over at the end, so out keeps its old
        // content until the whole array has been read.
        std::vector<T> items;
        while (json.nextElement()) {
            auto scope = path.index(items.size());
            items.emplace_back();
            read(items.back());
        }
        out.assign(std::move(items));
    }

    // Caption fixes are read in both forms a writer may have used: an object keyed by asset
    // UUID strings, or an array alternating a UUID string and that asset's array of fixes.
    void read(CaptionFixMap& out) {
        std::map<Uuid, SharedList<CaptionFix>> map;
        Kind kind = json.peek();
        if (kind == Kind::object) {
            json.beginObject();
            std::string key;
            while (json.nextKey(key)) {
                auto scope = path.mapKey(key);
                auto id = Uuid::parse(key);
                if (!id) fail("Not a UUID");
                // An id met twice reaches the same entry, and the later list replaces the earlier
                // one, because reading a list assigns it whole.
                read(map[*id]);
            }
        } else if (kind == Kind::array) {
            json.beginArray();
            // Each turn takes two elements: the loop condition steps to the id, and the call
            // inside steps to its fixes. i is the position of the id (0, 2, 4), which names a bad
            // id in messages; trouble in the fixes is named by the id instead.
            for (std::size_t i = 0; json.nextElement(); i += 2) {
                Uuid id;
                {
                    auto scope = path.index(i);
                    read(id);
                }
                auto scope = path.mapKey(id.string());
                if (!json.nextElement()) fail("An asset id without its fixes");
                read(map[id]);
            }
        } else {
            fail(std::string("Expected an object or an array, found ") + kindName(kind));
        }
        out = CaptionFixMap(std::move(map));
    }

    template <Described T>
    void read(T& out) {
        expect(Kind::object, "an object");
        json.beginObject();
        // One bit per field, by its place in the field list, so a described type can have at most
        // 64 fields.
        std::uint64_t seen = 0;  // fields that held a value
        std::string key;
        while (json.nextKey(key)) {
            int index = fields::indexOf<T>(key);
            if (index < 0) {
                skipUnknown(key);  // unknown keys are ignored
                continue;
            }
            fields::visit<T>(static_cast<std::size_t>(index), [&](const auto& field) {
                auto scope = path.key(field.key);
                auto& member = out.*(field.member);
                using M = std::remove_reference_t<decltype(member)>;
                if (json.peek() == Kind::null) {
                    json.readNull();  // null reads like a missing key
                    // Matters when a key comes twice: a value followed by null counts as missing
                    // again. A member that is not optional keeps what it holds.
                    seen &= ~(std::uint64_t{1} << index);
                    if constexpr (IsOptional<M>::value) member.reset();
                    return;
                }
                seen |= std::uint64_t{1} << index;
                guarded([&] {
                    if constexpr (IsOptional<M>::value) {
                        // The optional gets a default value first and is then filled in place, so
                        // the same overloads serve optional and plain members.
                        member.emplace();
                        read(*member);
                    } else {
                        read(member);
                    }
                });
            });
        }
        // Checked only after the object has closed, so keys may come in any order. i runs in step
        // with the bits of seen, and the first required field without a value is the one reported.
        std::size_t i = 0;
        fields::forEach<T>([&](const auto& field) {
            using M = std::remove_reference_t<decltype(out.*(field.member))>;
            if constexpr (!IsOptional<M>::value) {
                if (field.presence == Presence::required && !(seen & (std::uint64_t{1} << i))) {
                    auto scope = path.key(field.key);
                    fail("Missing required key");
                }
            }
            ++i;
        });
    }
};

// ---------------------------------------------------------------------------------------------
// Writing: each type by its field list, keys sorted for documents and in declaration order for
// the recovery file.

class Writer {
public:
    explicit Writer(Style style) : json(style == Style::document), sorted(style == Style::document) {}

    JsonWriter json;
    KeyPath path;
    bool sorted;

    void write(double value) {
        // JSON has no form for NaN or infinity, so writing stops here with the path. Dates pass
        // through this overload too.
        if (!std::isfinite(value))
            throw Failure{"The project holds a number that is not finite at " + path.text() + "."};
        json.value(value);
    }
    void write(std::int64_t value) { json.value(value); }
    void write(bool value) { json.value(value); }
    void write(const std::string& value) { json.value(std::string_view(value)); }
    void write(const Uuid& value) { json.value(std::string_view(value.string())); }
    void write(const Bytes& value) { json.value(std::string_view(base64Encode(value))); }
    void write(const Date& value) { write(value.sinceReferenceDate); }

    template <EnumType E>
    void write(E value) { json.value(rawValue(value)); }

    template <class T>
    void write(const SharedList<T>& list) {
        json.beginArray();
        std::size_t i = 0;
        for (const T& item : list) {
            auto scope = path.index(i++);
            write(item);
        }
        json.endArray();
    }

    // Written as an object keyed by the asset ids (whose text sorts as their bytes do).
    void write(const CaptionFixMap& map) {
        json.beginObject();
        for (const auto& [id, fixes] : *map) {
            std::string key = id.string();
            auto scope = path.mapKey(key);
            json.key(key);
            write(fixes);
        }
        json.endObject();
    }

    template <Described T>
    void write(const T& value) {
        json.beginObject();
        // Serves both key orders. An empty optional must return before its key is written, since a
        // key without a value would break the object; when read back, the missing key leaves the
        // member empty.
        auto member = [&](const auto& field) {
            const auto& m = value.*(field.member);
            using M = std::remove_cvref_t<decltype(m)>;
            auto scope = path.key(field.key);
            if constexpr (IsOptional<M>::value) {
                if (!m) return;  // nil optionals are left out
                json.key(field.key);
                write(*m);
            } else {
                json.key(field.key);
                write(m);
            }
        };
        // Only the order of keys differs between the styles; the reader looks keys up by name and
        // takes both.
        if (sorted) {
            for (std::size_t index : fields::sortedOrder<T>()) fields::visit<T>(index, member);
        } else {
            fields::forEach<T>(member);
        }
        json.endObject();
    }
};

// The frame settings the editor itself allows; a file holding others (a width of -5, a rate of 0) is
// refused rather than sizing pictures or stepping time by them.
void checkFrameSettings(Reader& reader, const Project& project) {
    // Runs while the path still holds the project key, so a bad width is named as project.width.
    for (auto [key, side] : {std::pair{"width", project.width}, std::pair{"height", project.height}}) {
        if (isFrameSide(side)) continue;
        auto scope = reader.path.key(key);
        reader.fail("The frame side " + std::to_string(side) + " is outside " + std::to_string(minimumFrameSide) +
                    "…" + std::to_string(maximumFrameSide));
    }
    // Only the two ends of the rate list count, so a rate between them such as 40 passes whether
    // or not it is listed. The list must therefore keep its lowest rate first and its highest
    // last.
    if (!(project.fps >= standardFrameRates.front() && project.fps <= standardFrameRates.back())) {
        auto scope = reader.path.key("fps");
        // The shortest text that reads back as the same double takes at most 24 characters, so it
        // fits.
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, project.fps).ptr;
        reader.fail("The frame rate " + std::string(text, end) + " is outside 23.976…120");
    }
}

}  // namespace

Result<std::string> write(const Project& project, Style style) {
    try {
        Writer writer(style);
        // The project goes before the version, which keeps the outer keys in sorted order as well.
        writer.json.beginObject();
        {
            auto scope = writer.path.key("project");
            writer.json.key("project");
            writer.write(project);
        }
        writer.json.key("version");
        writer.json.value(std::int64_t{1});
        writer.json.endObject();
        std::string text = writer.json.take();
        if (style == Style::document) text += '\n';
        return text;
    } catch (const Failure& f) {
        return makeError(ErrorKind::badInput, f.message);
    }
}

// Writes the whole project to text and drops it, so a call costs as much as making a recovery
// file's bytes. Using write() keeps this check in step with saving. With several such numbers, the
// first in declaration order is named.
std::optional<std::string> nonFiniteNumber(const Project& project) {
    // Writing fails on nothing else.
    const auto written = write(project, Style::compact);
    if (written) return std::nullopt;
    return written.error().message;
}

Result<Project> read(std::string_view bytes) {
    try {
        Reader reader(bytes);
        // Tested apart from expect() because the path is still empty here and could not name a
        // place.
        if (reader.json.peek() != Kind::object)
            return makeError(ErrorKind::badInput, "The file does not hold a project document.");
        reader.json.beginObject();
        bool haveVersion = false;
        std::optional<Project> project;
        std::string key;
        while (reader.json.nextKey(key)) {
            bool isVersion = key == "version";
            if (!isVersion && key != "project") {
                reader.skipUnknown(key);
                continue;
            }
            auto scope = reader.path.key(isVersion ? "version" : "project");
            if (reader.json.peek() == Kind::null) {
                reader.json.readNull();
                // Null counts as a missing key here too, and takes back an earlier value of the
                // same key.
                if (isVersion) haveVersion = false; else project.reset();
            } else if (isVersion) {
                std::int64_t version = 0;  // read to check its form; its value is not used
                reader.read(version);
                haveVersion = true;
            } else {
                // A repeated project key starts from a fresh Project, so nothing of the earlier
                // one is mixed in.
                project.emplace();
                reader.guarded([&] { reader.read(*project); });
                checkFrameSettings(reader, *project);
            }
        }
        reader.json.expectEnd();
        // The version is tested first, so a file lacking both keys is reported for its version.
        for (auto [present, name] : {std::pair{haveVersion, "version"}, std::pair{project.has_value(), "project"}}) {
            if (!present) {
                auto scope = reader.path.key(name);
                reader.fail("Missing required key");
            }
        }
        // fail() does not return, so past the loop the project is known to be present.
        return std::move(*project);
    } catch (const Failure& f) {
        return makeError(ErrorKind::badInput, f.message);
    } catch (const JsonCursor::SyntaxError& e) {
        return makeError(ErrorKind::badInput, e.message);
    }
}

Result<Track> readTrack(std::string_view bytes) {
    try {
        Reader reader(bytes);
        Track track;
        // A root part of its own lets messages name the place, as in track.locked, and makes
        // guarded() add the path to syntax errors.
        auto scope = reader.path.key("track");
        reader.guarded([&] { reader.read(track); });
        reader.json.expectEnd();
        return track;
    } catch (const Failure& f) {
        return makeError(ErrorKind::badInput, f.message);
    } catch (const JsonCursor::SyntaxError& e) {
        return makeError(ErrorKind::badInput, e.message);
    }
}

}  // namespace lumivane::SavedDocument
