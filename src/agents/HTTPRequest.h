#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumivane {

// The tool server's HTTP status lines and refusals, with the limits a request must keep to.
struct HTTPStatus {
    static constexpr std::string_view ok = "200 OK";
    static constexpr std::string_view accepted = "202 Accepted";
    static constexpr std::string_view badRequest = "400 Bad Request";
    static constexpr std::string_view unauthorized = "401 Unauthorized";
    static constexpr std::string_view forbidden = "403 Forbidden";
    static constexpr std::string_view notFound = "404 Not Found";
    static constexpr std::string_view methodNotAllowed = "405 Method Not Allowed";
    static constexpr std::string_view requestTimeout = "408 Request Timeout";
    static constexpr std::string_view payloadTooLarge = "413 Payload Too Large";
    static constexpr std::string_view unsupportedMediaType = "415 Unsupported Media Type";
    static constexpr std::string_view headersTooLarge = "431 Request Header Fields Too Large";
    static constexpr std::string_view unavailable = "503 Service Unavailable";
};

using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// One HTTP answer: its status line text (after the version), the headers that follow the fixed two, and
// its body.
struct HTTPResponse {
    std::string status;
    HTTPHeaders headers;
    std::string body;

    // "HTTP/1.1 <status>", then Content-Length and "Connection: close", then the other headers in order,
    // then the body. Every answer closes its connection.
    std::string bytes() const;
};

struct HTTPParse;

// One parsed request (a plain value).
struct HTTPRequest {
    std::string method;  // first word of the request line, as sent
    std::string path;    // second word, its query included
    std::map<std::string, std::string> headers;  // names lower-cased and trimmed, values trimmed; last wins
    std::string body;    // exactly Content-Length bytes

    // The header's value, or empty text when it is missing.
    const std::string& header(const std::string& name) const;

    struct Limits {
        std::size_t headerBytes = 16 * 1024;        // request line and headers, terminator included
        std::size_t bodyBytes = 4 * 1024 * 1024;    // judged from Content-Length before the body is read
    };

    // Reads one request from the start of the bytes, strictly as HTTP/1.1 has it. Refused: a header block
    // over the limit (431); a line that ends in a bare LF or CR; a request line other than
    // "METHOD SP /target SP HTTP/1.x" (one space each, an origin-form target, version 1.0 or 1.1); a header
    // line without a colon, with a space before it, with a control character in its value, or folded onto
    // the line before; a second Host; headers that are not UTF-8; a Content-Length that is not one
    // non-negative decimal number; any Transfer-Encoding (400); a body over the limit (413, as soon as the
    // header block is whole). Bytes after the declared body are ignored. Any thread.
    static HTTPParse parse(std::string_view bytes, const Limits& limits);
};

// What the bytes read so far hold.
struct HTTPParse {
    enum class Kind { incomplete, request, refused };
    Kind kind = Kind::incomplete;
    HTTPRequest request;       // for request; for incomplete once the header block is whole, all but the body
    std::string_view status;   // for refused: 400, 413 or 431
    std::string reason;        // for refused: the sentence for the caller
    std::size_t wanted = 0;    // for incomplete, once the header block is whole: the bytes needed
};

// Helpers of the request rules. Any thread.
namespace HTTPText {

// Trims spaces and tabs from both ends.
std::string_view trim(std::string_view text);
bool isUTF8(std::string_view text);
std::string lowercased(std::string_view text);
// The value of the first query item of the path with that name, percent-decoded; none without one.
std::optional<std::string> queryValue(std::string_view path, std::string_view name);
// Compares two texts in time that depends only on their lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace HTTPText

}  // namespace lumivane
