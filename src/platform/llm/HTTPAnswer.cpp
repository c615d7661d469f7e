/*
 * Turns an HTTP/1.x answer, fed in pieces cut at arbitrary places, into a status and a body.
 * take() drives it: while part_ names body data it appends bytes straight to body_, otherwise it
 * gathers one line in line_ and hands it to readLine(). readLine() and endHead() then choose the
 * next part_ or settle state_. Once state_ leaves reading, further calls to take() and closed()
 * change nothing.
 */
#include "platform/llm/HTTPAnswer.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace lumivane {

namespace {

// Far beyond any header block or chunk line a model server sends.
constexpr std::size_t largestHead = 64 * 1024;

std::string lowered(std::string_view text) {
    std::string low(text);
    std::transform(low.begin(), low.end(), low.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return low;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A number of decimal digits (or, for chunk sizes, hexadecimal ones), none when the text is anything else
// or too large to stand for bytes.
std::optional<std::size_t> count(std::string_view digits, int base) {
    // Fifteen digits keep the arithmetic from wrapping: even in hexadecimal the value stays below
    // 2^60, which a 64-bit size_t holds with room to add the body's size. "1a" in base 16 gives 1,
    // then 1 * 16 + 10 = 26.
    if (digits.empty() || digits.size() > 15) return std::nullopt;
    std::size_t value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * std::size_t(base) + std::size_t(digit);
    }
    return value;
}

}  // namespace

HTTPAnswer::State HTTPAnswer::take(std::string_view bytes) {
    if (state_ != State::reading) return state_;
    if (!bytes.empty()) started_ = true;
    while (state_ == State::reading && !bytes.empty()) {
        if (part_ == Part::sized || part_ == Part::chunkData || part_ == Part::toClose) {
            const std::size_t size = part_ == Part::toClose ? bytes.size() : std::min(left_, bytes.size());
            // Checked before the append, so body_ can't pass the limit even when no length was
            // announced.
            if (body_.size() + size > largestBody_) return fail(State::tooLong);
            body_.append(bytes.substr(0, size));
            bytes.remove_prefix(size);
            if (part_ == Part::toClose) continue;
            left_ -= size;
            if (left_ > 0) continue;
            if (part_ == Part::sized) state_ = State::done;
            else part_ = Part::chunkEnd;
            continue;
        }
        const std::size_t end = bytes.find('\n');
        const std::size_t size = end == std::string_view::npos ? bytes.size() : end + 1;
        // Counts over the whole head, not per line, and before a newline is found, so a line that
        // never ends is stopped too.
        lineBytes_ += size;
        if (lineBytes_ > largestHead) return fail(State::malformed);
        line_.append(bytes.substr(0, size));
        bytes.remove_prefix(size);
        // The unfinished line waits in line_: "HTTP/1.1 2" and then "00 OK\r\n" are read as one.
        if (end == std::string_view::npos) break;
        std::string_view line(line_);
        line.remove_suffix(1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        readLine(line);
        // The view passed to readLine() points into line_, so clearing has to come after it.
        line_.clear();
    }
    return state_;
}

HTTPAnswer::State HTTPAnswer::closed() {
    if (state_ != State::reading) return state_;
    // Without a length or chunks the close is the body's only end mark; in any other part it cuts
    // the answer short.
    return state_ = part_ == Part::toClose ? State::done : State::malformed;
}

void HTTPAnswer::readLine(std::string_view line) {
    switch (part_) {
    case Part::head:
        if (status_ == 0) {
            // "HTTP/1.1 200 OK": the version, one space, three digits, then the end or a space and a reason.
            const bool shaped = line.size() >= 12 && line.substr(0, 7) == "HTTP/1." && std::isdigit((unsigned char)line[7]) &&
                                line[8] == ' ' && (line.size() == 12 || line[12] == ' ');
            const auto code = shaped ? count(line.substr(9, 3), 10) : std::nullopt;
            // A status_ of 0 stands for a status line still to come, so a code such as 000 can't
            // be stored.
            if (!code || *code < 100) {
                fail(State::malformed);
                return;
            }
            status_ = int(*code);
        } else if (line.empty()) {
            endHead();
        } else {
            const std::size_t colon = line.find(':');
            if (colon == 0 || colon == std::string_view::npos) {
                fail(State::malformed);
                return;
            }
            const std::string name = lowered(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (name == "content-length") {
                const auto length = count(value, 10);
                // A repeated Content-Length has to agree with the first: 5 and 5 passes, 5 and 6
                // leaves the body's end in doubt.
                if (!length || (sized_ && *length != length_)) {
                    fail(State::malformed);
                    return;
                }
                sized_ = true;
                length_ = *length;
            } else if (name == "transfer-encoding" && lowered(value).find("chunked") != std::string::npos) {
                chunked_ = true;
            }
        }
        return;
    case Part::chunkSize: {
        const std::size_t cut = std::min(line.find(';'), line.size());
        const auto size = count(trimmed(line.substr(0, cut)), 16);
        if (!size) {
            fail(State::malformed);
        } else if (*size == 0) {
            part_ = Part::trailers;
            lineBytes_ = 0;
        } else if (body_.size() + *size > largestBody_) {
            fail(State::tooLong);
        } else {
            left_ = *size;
            part_ = Part::chunkData;
        }
        return;
    }
    case Part::chunkEnd:
        if (!line.empty()) {
            fail(State::malformed);
            return;
        }
        // The lines "5", "hello", "", "0", "" pass through chunkSize, chunkData, chunkEnd,
        // chunkSize and trailers, and leave "hello" in body_.
        part_ = Part::chunkSize;
        lineBytes_ = 0;
        return;
    case Part::trailers:
        if (line.empty()) state_ = State::done;
        return;
    case Part::sized:
    case Part::chunkData:
    case Part::toClose:
        return;
    }
}

void HTTPAnswer::endHead() {
    if (status_ < 200) {
        // An interim answer ("100 Continue"): the real one follows.
        status_ = 0;
        // Framing announced by the interim head must not carry over to the real one.
        chunked_ = sized_ = false;
        lineBytes_ = 0;
        return;
    }
    lineBytes_ = 0;
    // These statuses carry no body, whatever length their headers give.
    if (status_ == 204 || status_ == 304) {
        state_ = State::done;
    } else if (chunked_) {
        part_ = Part::chunkSize;
    } else if (sized_) {
        if (length_ > largestBody_) {
            fail(State::tooLong);
        } else if (length_ == 0) {
            // Settled here because take() acts only on arriving bytes, and none would come to
            // finish an empty body.
            state_ = State::done;
        } else {
            left_ = length_;
            part_ = Part::sized;
        }
    } else {
        part_ = Part::toClose;
    }
}

}  // namespace lumivane
