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

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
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

const std::string& HTTPRequest::header(const std::string& name) const {
    static const std::string empty;
    const auto it = headers.find(name);
    return it == headers.end() ? empty : it->second;
}

HTTPParse HTTPRequest::parse(std::string_view bytes, const Limits& limits) {
    const std::size_t end = bytes.find(kTerminator);
    if (end == std::string_view::npos) {
        if (bytes.size() > limits.headerBytes)
            return refused(HTTPStatus::headersTooLarge, "The request's headers are too large.");
        return {};
    }
    const std::size_t headEnd = end + kTerminator.size();
    if (headEnd > limits.headerBytes)
        return refused(HTTPStatus::headersTooLarge, "The request's headers are too large.");

    const std::string_view head = bytes.substr(0, end);
    if (!HTTPText::isUTF8(head)) return malformed();

    HTTPRequest request;
    std::size_t lineStart = 0;
    bool first = true;
    int lengths = 0;
    std::uint64_t contentLength = 0;
    while (lineStart <= head.size()) {
        std::size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = head.size();
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (first) {
            first = false;
            const auto parts = words(line);
            if (parts.size() != 3) return malformed();
            request.method = std::string(parts[0]);
            request.path = std::string(parts[1]);
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name = HTTPText::lowercased(HTTPText::trim(line.substr(0, colon)));
        std::string value(HTTPText::trim(line.substr(colon + 1)));
        if (name == "transfer-encoding") return malformed();
        if (name == "content-length") {
            ++lengths;
            if (lengths > 1 || value.empty() ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return malformed();
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), contentLength);
            if (ec != std::errc()) contentLength = UINT64_MAX;  // too many digits: certainly too large
        }
        request.headers[std::move(name)] = std::move(value);
    }

    if (contentLength > limits.bodyBytes)
        return refused(HTTPStatus::payloadTooLarge,
                       "The request is too large; Lumivane takes at most " +
                           std::to_string(limits.bodyBytes / (1024 * 1024)) + " MiB.");
    if (bytes.size() - headEnd < contentLength) {
        HTTPParse waiting;
        waiting.wanted = headEnd + static_cast<std::size_t>(contentLength);
        return waiting;
    }
    request.body = std::string(bytes.substr(headEnd, static_cast<std::size_t>(contentLength)));

    HTTPParse parse;
    parse.kind = HTTPParse::Kind::request;
    parse.request = std::move(request);
    return parse;
}

namespace HTTPText {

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
        if (percentDecoded(key) == name)
            return eq == std::string_view::npos ? std::string() : percentDecoded(item.substr(eq + 1));
        if (amp == std::string_view::npos) return std::nullopt;
        query = query.substr(amp + 1);
    }
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace HTTPText

}  // namespace lumivane
