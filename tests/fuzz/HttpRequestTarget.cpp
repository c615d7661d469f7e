#include <charconv>
#include <cstdint>

#include "FuzzTargets.h"
#include "agents/HTTPRequest.h"

namespace lumivane::fuzz {

namespace {

void require(bool holds, const char* promise) { fuzz::require(holds, "HTTP request parser", promise); }

// The promises the tool server's listener builds on, for one set of limits.
void parseWithin(std::string_view bytes, const HTTPRequest::Limits& limits) {
    const HTTPParse parse = HTTPRequest::parse(bytes, limits);
    switch (parse.kind) {
    case HTTPParse::Kind::incomplete:
        // The listener waits for `wanted` bytes: more than it has, never more than the limits allow.
        require(parse.wanted == 0 || (parse.wanted > bytes.size() && parse.wanted <= limits.headerBytes + limits.bodyBytes),
                "the bytes still wanted are more than those read and within the limits");
        require(bytes.size() <= limits.headerBytes || parse.wanted > 0, "an endless header block is refused");
        // Once the head is whole it is there to be judged before the body is read.
        require(parse.wanted == 0 || (!parse.request.method.empty() && parse.request.path.starts_with("/")),
                "a whole head is handed over with its request line");
        return;
    case HTTPParse::Kind::refused:
        require(parse.status == HTTPStatus::badRequest || parse.status == HTTPStatus::payloadTooLarge ||
                    parse.status == HTTPStatus::headersTooLarge,
                "a refusal is 400, 413 or 431");
        require(!parse.reason.empty(), "a refusal says why");
        return;
    case HTTPParse::Kind::request: break;
    }
    const HTTPRequest& request = parse.request;
    require(!request.method.empty() && request.path.starts_with("/"), "a request has a method and an origin-form path");
    require(bytes.find('\n') == bytes.find("\r\n") + 1, "a request's lines end in CR LF");
    require(request.body.size() <= limits.bodyBytes, "a body keeps to its limit");
    for (const auto& [name, value] : request.headers) {
        require(name == HTTPText::lowercased(name) && !name.empty() &&
                    name.find_first_of(" \t:") == std::string::npos,
                "header names are lower-cased tokens");
        require(HTTPText::trim(value) == value, "header values are trimmed");
    }
    const std::string& length = request.header("content-length");
    std::uint64_t declared = 0;
    std::from_chars(length.data(), length.data() + length.size(), declared);
    require(request.body.size() == declared, "the body is exactly Content-Length bytes");
    // The request ends with its body: the same bytes without what follows read the same.
    const std::size_t whole = bytes.find("\r\n\r\n") + 4 + request.body.size();
    const HTTPParse again = HTTPRequest::parse(bytes.substr(0, whole), limits);
    require(again.kind == HTTPParse::Kind::request && again.request.body == request.body &&
                again.request.headers == request.headers && again.request.path == request.path,
            "bytes after the body change nothing");
    require(HTTPRequest::parse(bytes.substr(0, whole - 1), limits).kind != HTTPParse::Kind::request,
            "a request cut short is not a request");
    (void)HTTPText::queryValue(request.path, "token");
}

}  // namespace

void httpRequestParser(std::string_view bytes) {
    parseWithin(bytes, HTTPRequest::Limits{});
    HTTPRequest::Limits tight;  // small limits, so that the fuzzer reaches their edges
    tight.headerBytes = 96;
    tight.bodyBytes = 64;
    parseWithin(bytes, tight);
}

}  // namespace lumivane::fuzz
