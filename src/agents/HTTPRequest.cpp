/*
 * Reads one HTTP request from the bytes received so far and writes the bytes of a response.
 * HTTPRequest::parse() keeps nothing between calls: it is given the whole buffer from its start
 * each time and answers that it needs more, that the request is refused with a status and a
 * reason, or that it is complete. It settles the head first (line ends, size, UTF-8, request line,
 * headers) and only then weighs the body against Content-Length. The HTTPText functions do the
 * work on single pieces of text, and queryValue() later picks parameters out of the path that
 * parse() stored.
 */
#include "agents/HTTPRequest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace lumivane {

namespace {

constexpr std::string_view kTerminator = "\r\n\r\n";

HTTPParse refused(std::string_view status, std::string reason) {
    HTTPParse parse;
    parse.kind = HTTPParse::Kind::refused;
    parse.status = status;
    parse.reason = std::move(reason);
    return parse;
}

HTTPParse malformed() {
    return refused(HTTPStatus::badRequest,
                   "This isn't a request Lumivane can read; send one HTTP/1.1 POST with a Content-Length.");
}

// The characters of a method or a header name (RFC 9110 "tchar").
bool isToken(std::string_view text) {
    // all_of is true for an empty range, so without this test a header line starting with a colon
    // would pass as having a name.
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes from
        // 0x80 up.
        const auto u = static_cast<unsigned char>(c);
        return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

// An origin-form target: "/" and then visible ASCII only.
bool isOriginForm(std::string_view target) {
    if (target.empty() || target.front() != '/') return false;
    // Bytes from 0x80 up fail whether char is signed (they are negative) or unsigned (they exceed
    // 0x7F).
    return std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// A field value may hold tabs, but no other control character.
bool isFieldValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass here; parse() has already checked that the head is UTF-8.
        return (u < 0x20 && u != '\t') || u == 0x7F;
    });
}

// Every line of a head ends with CR LF: a CR that is not followed by LF, or a LF without its CR, makes
// the request unreadable (it would otherwise wait forever for a CR LF CR LF that never comes).
bool hasBareLineEnd(std::string_view bytes) {
    for (std::size_t i = bytes.find_first_of("\r\n"); i != std::string_view::npos; i = bytes.find_first_of("\r\n", i + 1)) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
        // A CR that is the last byte is not judged yet, since its LF may arrive with the next
        // read.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n') return true;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie within the text; an escape that is cut short or not hexadecimal
        // stays as written. "%41+b" becomes "A b", while "%4" and "%zz" come out unchanged.
        if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
            hexDigit(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else if (c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// Content-Length and Connection are written here, so `headers` must not hold them as well or they
// would be sent twice.
std::string HTTPResponse::bytes() const {
    std::string out;
    out.reserve(96 + body.size());
    out += "HTTP/1.1 ";
    out += status;
    out += "\r\nContent-Length: ";
    out += std::to_string(body.size());
    out += "\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
    out += body;
    return out;
}

// parse() stores names in lower case, so ask for them that way. A missing header and an empty one
// look the same; the static string keeps the returned reference valid.
const std::string& HTTPRequest::header(const std::string& name) const {
    static const std::string empty;
    const auto it = headers.find(name);
    return it == headers.end() ? empty : it->second;
}

HTTPParse HTTPRequest::parse(std::string_view bytes, const Limits& limits) {
    const std::size_t end = bytes.find(kTerminator);
    const std::size_t headEnd = end == std::string_view::npos ? bytes.size() : end + kTerminator.size();
    // The scan stops at the end of the head, because a body may well hold single line feeds, and
    // at one byte past the limit, so a huge buffer costs no more.
    if (hasBareLineEnd(bytes.substr(0, std::min(headEnd, limits.headerBytes + 1)))) return malformed();
    if (end == std::string_view::npos) {
        // An unfinished head is refused once it outgrows the limit instead of being waited for; up
        // to then the default result asks for more bytes.
        if (bytes.size() > limits.headerBytes)
            return refused(HTTPStatus::headersTooLarge, "The request's headers are too large.");
        return {};
    }
    if (headEnd > limits.headerBytes)
        return refused(HTTPStatus::headersTooLarge, "The request's headers are too large.");

    const std::string_view head = bytes.substr(0, end);
    // Checked before the head is split, so the strings cut from it at ASCII characters are UTF-8
    // too. The body is not checked.
    if (!HTTPText::isUTF8(head)) return malformed();

    HTTPRequest request;
    std::size_t lineStart = 0;
    bool first = true;
    int lengths = 0;
    int hosts = 0;
    std::uint64_t contentLength = 0;
    // The last line has no CR LF in `head`, so lineStart then passes the end and stops the loop.
    // An empty head still goes round once and is refused as a request line without spaces.
    while (lineStart <= head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = head.size();
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            // method SP target SP version, one space each.
            first = false;
            const std::size_t a = line.find(' ');
            const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
            if (b == std::string_view::npos) return malformed();
            const std::string_view method = line.substr(0, a);
            // A doubled space gives an empty target and a third one ends up in the version, so
            // both are refused below.
            const std::string_view target = line.substr(a + 1, b - a - 1);
            const std::string_view version = line.substr(b + 1);
            if (!isToken(method) || !isOriginForm(target) || (version != "HTTP/1.1" && version != "HTTP/1.0"))
                return malformed();
            request.method = std::string(method);
            // The path keeps its query, still percent-encoded, as queryValue() expects.
            request.path = std::string(target);
            continue;
        }
        // name ":" value; no space before the colon, and no continuation lines.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return malformed();
        // Only the first colon divides the line, so "Host: localhost:8080" keeps its port in the
        // value.
        const std::string_view rawValue = HTTPText::trim(line.substr(colon + 1));
        if (!isFieldValue(rawValue)) return malformed();
        std::string name = HTTPText::lowercased(line.substr(0, colon));
        std::string value(rawValue);
        // The body's end is found from Content-Length alone, so a body framed any other way can't
        // be read.
        if (name == "transfer-encoding") return malformed();
        if (name == "host" && ++hosts > 1) return malformed();
        if (name == "content-length") {
            ++lengths;
            // Digits only: a sign or a list such as "5, 5" is refused, and so is a second header,
            // even with the same number. With no header the length stays 0 and the body is empty.
            if (lengths > 1 || value.empty() ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return malformed();
            // On overflow from_chars leaves its target untouched; without the next line the length
            // would stay 0 and the body would be taken as empty.
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), contentLength);
            if (ec != std::errc()) contentLength = UINT64_MAX;  // too many digits: certainly too large
        }
        // When another header is repeated, the last value replaces the earlier ones.
        request.headers[std::move(name)] = std::move(value);
    }

    // Tested before any waiting, so a body that is too large is refused from its head alone.
    if (contentLength > limits.bodyBytes)
        return refused(HTTPStatus::payloadTooLarge,
                       "The request is too large; Lumivane takes at most " +
                           std::to_string(limits.bodyBytes / (1024 * 1024)) + " MiB.");
    // headEnd never exceeds bytes.size(), so the subtraction can't wrap. With a head of 120 bytes,
    // a length of 50 and 150 bytes received, 30 < 50 and `wanted` becomes 170.
    if (bytes.size() - headEnd < contentLength) {
        HTTPParse waiting;
        waiting.wanted = headEnd + static_cast<std::size_t>(contentLength);
        // The headers go along with the waiting result, so a caller can look at them before the
        // body is there.
        waiting.request = std::move(request);
        return waiting;
    }
    // Bytes after the body are ignored: one request per connection, in keeping with "Connection:
    // close".
    request.body = std::string(bytes.substr(headEnd, static_cast<std::size_t>(contentLength)));

    HTTPParse parse;
    parse.kind = HTTPParse::Kind::request;
    parse.request = std::move(request);
    return parse;
}

namespace HTTPText {

// The result is a view into the caller's text and lives no longer than it.
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool isUTF8(std::string_view text) {
    std::size_t i = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the number of bytes to follow and the top bits: C3 A9 yields 3 · 64
        // + 0x29 = U+00E9. C0 AF would yield 0x2F, which fits in one byte and is therefore refused
        // below as overlong.
        int extra = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the character's last byte, so a character cut off at the end
        // fails before anything past the text is read.
        if (i + static_cast<std::size_t>(extra) >= n) return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = s[i + static_cast<std::size_t>(k)];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The first parameter of that name wins. None means it is absent, an empty string that it has no
// value: in "/a?x&key=b%20c", "x" gives "" and "key" gives "b c".
std::optional<std::string> queryValue(std::string_view path, std::string_view name) {
    const std::size_t question = path.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = path.substr(question + 1);
    if (const std::size_t hash = query.find('#'); hash != std::string_view::npos) query = query.substr(0, hash);
    while (true) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        // Items are split before they are decoded, so an encoded "%26" or "%3D" stays part of its
        // key or value.
        if (percentDecoded(key) == name)
            return eq == std::string_view::npos ? std::string() : percentDecoded(item.substr(eq + 1));
        if (amp == std::string_view::npos) return std::nullopt;
        query = query.substr(amp + 1);
    }
}

// Differences are gathered over the whole length with no early exit, so for equal lengths the time
// taken doesn't tell where the first differing byte is.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace HTTPText

}  // namespace lumivane
