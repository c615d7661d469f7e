#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumivane {

// One HTTP/1.1 answer read as its bytes arrive, kept to a largest body: the status line, the headers
// (interim 1xx answers passed over), then a body of Content-Length bytes, in chunks, or up to the close
// of the connection. Nothing is held beyond the body's limit and a header block of 64 KiB, so whoever
// feeds it can stop reading the connection the moment it says the answer is too long. Any thread.
class HTTPAnswer {
public:
    enum class State {
        reading,    // more bytes are wanted
        done,       // the whole answer is here
        malformed,  // not an HTTP/1.x answer, or cut off before its end
        tooLong,    // the body passed the limit
    };

    explicit HTTPAnswer(std::size_t largestBody) : largestBody_(largestBody) {}

    // The next bytes of the connection. Bytes after a whole answer are ignored.
    State take(std::string_view bytes);
    // The connection closed: a body that runs to the close ends here; anything else unfinished (nothing
    // at all included) is malformed.
    State closed();

    State state() const { return state_; }
    // Whether any byte came: a connection closed before one did was never answered.
    bool started() const { return started_; }
    int status() const { return status_; }
    const std::string& body() const { return body_; }

private:
    enum class Part { head, sized, chunkSize, chunkData, chunkEnd, trailers, toClose };

    State fail(State state) { return state_ = state; }
    // One whole line of the head, a chunk's size or its end, or the trailers (its line end taken off).
    void readLine(std::string_view line);
    // The blank line after the headers: where the body ends, or the next head after an interim answer.
    void endHead();

    std::size_t largestBody_;
    State state_ = State::reading;
    Part part_ = Part::head;
    bool started_ = false;
    int status_ = 0;
    std::string line_;          // the line under way
    std::size_t lineBytes_ = 0; // of the head or trailers so far
    bool chunked_ = false;
    bool sized_ = false;
    std::size_t length_ = 0;    // Content-Length, when sized
    std::size_t left_ = 0;      // of a Content-Length body or of the chunk under way
    std::string body_;
};

}  // namespace lumivane
