/*
 * Feeds raw HTTP response bytes to HTTPAnswer and checks the state, status and body it arrives at.
 * The feed helper runs each input through two new parsers, once whole and once byte by byte, so
 * each table row also tests that the result doesn't depend on how the connection splits the data.
 * The tables cover answers that complete or are still arriving, then those that are malformed or
 * too long; the last test bounds the head.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/llm/HTTPAnswer.h"

namespace lumivane {
namespace {

using State = HTTPAnswer::State;

// What can be seen of a parser after one reading, copied out because the parser itself lives only
// for one turn of the loop in feed.
struct Fed {
    State state;
    int status;
    std::string body;
};

// The bytes fed at once and then one at a time (every split a connection may make), the close told
// after them when asked: both readings must agree (on the body too, unless it was given up on).
Fed feed(const std::string& bytes, bool close, std::size_t largest = 16) {
    Fed fed[2];
    for (int byByte = 0; byByte < 2; ++byByte) {
        // The limit is for the body alone: the heads in the tables are longer than 16 bytes and
        // still parse.
        HTTPAnswer answer(largest);
        if (byByte) {
            for (const char c : bytes) answer.take(std::string_view(&c, 1));
        } else {
            answer.take(bytes);
        }
        // Told after the bytes, since the close is what ends a body without a length and what
        // makes an unfinished one malformed.
        if (close) answer.closed();
        fed[byByte] = {answer.state(), answer.status(), answer.body()};
    }
    EXPECT_EQ(fed[0].state, fed[1].state);
    // An answer given up on may have kept a different part of its body depending on the split, so
    // only the state is compared then.
    if (fed[0].state == State::done || fed[0].state == State::reading) {
        EXPECT_EQ(fed[0].body, fed[1].body);
    }
    return fed[0];
}

TEST(HTTPAnswerTest, BodiesBySizeInChunksAndToTheClose) {
    struct Case {
        const char* name;
        std::string bytes;
        bool close;
        State state;
        int status;
        std::string body;
    };
    // The chunk sizes are hexadecimal: 3 and A give 3 + 10 = 13 body bytes, within the limit of
    // 16. Bytes after a finished body are left out, as in "hello and more" with a length of 5.
    // Only the body without a length needs the close to be done.
    const Case cases[] = {
        {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false, State::done, 200, "hello"},
        {"sized, lower-case name and bare LF lines", "HTTP/1.0 404 Not Found\ncontent-length:  2 \n\n{}", false, State::done, 404, "{}"},
        {"empty body", "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", false, State::done, 500, ""},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, State::done, 204, ""},
        {"chunked, with an extension and trailers",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nX-End: 1\r\n\r\n", false,
         State::done, 200, "abc0123456789"},
        {"to the close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"a\":1}", true, State::done, 200, "{\"a\":1}"},
        {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok", false,
         State::done, 201, "ok"},
        {"still coming", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", false, State::reading, 200, "hel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fed fed = feed(c.bytes, c.close);
        EXPECT_EQ(fed.state, c.state);
        EXPECT_EQ(fed.status, c.status);
        EXPECT_EQ(fed.body, c.body);
    }
}

TEST(HTTPAnswerTest, CutOffMalformedAndTooLong) {
    struct Case {
        const char* name;
        std::string bytes;
        bool close;
        State state;
    };
    // The close matters for the first four rows, where an unfinished answer would otherwise still
    // be waiting. The limit is judged on declared sizes, before the data comes: a length of 17
    // fails with the head, and chunks of 8 and 9 fail at the second size line, as 8 + 9 = 17 is
    // over 16.
    const Case cases[] = {
        {"nothing before the close", "", true, State::malformed},
        {"closed inside a sized body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", true, State::malformed},
        {"closed inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, State::malformed},
        {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Le", true, State::malformed},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n", false, State::malformed},
        {"a status that isn't three digits", "HTTP/1.1 20 OK\r\n", false, State::malformed},
        {"a header without a colon", "HTTP/1.1 200 OK\r\nnonsense\r\n", false, State::malformed},
        {"a length that isn't a number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::malformed},
        {"two lengths that disagree", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false,
         State::malformed},
        {"a chunk size that isn't hexadecimal", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         State::malformed},
        {"a chunk not followed by its line end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n", false,
         State::malformed},
        {"a declared length past the limit", "HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n", false, State::tooLong},
        {"a chunk past the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n8\r\n12345678\r\n9\r\n", false,
         State::tooLong},
        {"a body to the close past the limit", "HTTP/1.1 200 OK\r\n\r\n" + std::string(17, 'x'), false, State::tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feed(c.bytes, c.close).state, c.state);
    }
}

// A head that never ends is given up on at 64 KiB, not held on to.
TEST(HTTPAnswerTest, AnEndlessHeadIsMalformed) {
    HTTPAnswer answer(16);
    answer.take("HTTP/1.1 200 OK\r\n");
    const std::string header = "X-Pad: " + std::string(1000, 'p') + "\r\n";
    // Each header is 7 + 1000 + 2 = 1009 bytes. With the 17 of the status line, 64 of them make
    // 64,593 bytes and 65 make 65,602, just past 65,536. The count also keeps the loop finite if
    // the parser goes on reading.
    for (int n = 0; n < 65 && answer.state() == State::reading; ++n) answer.take(header);
    EXPECT_EQ(answer.state(), State::malformed);
    // An answer that was given up on still counts as started.
    EXPECT_TRUE(answer.started());
}

}  // namespace
}  // namespace lumivane
