#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace lumivane::fuzz {

// What the fuzzers feed hostile input to, one function a reader. Each takes any bytes, must never crash,
// hang or use memory out of proportion to them, and stops the process (std::abort) when a reader breaks
// its own promise (a project that reads but does not survive being written and read again, say).
// libFuzzer calls them through LibFuzzerEntry.cpp under `make fuzz`; CorpusReplayTests.cpp calls them
// with every file of corpus/ in the normal test run.

// Stops the process, naming the reader and the promise it broke, unless `holds`.
inline void require(bool holds, const char* reader, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "%s: %s\n", reader, promise);
    std::abort();
}

// SavedDocument::read on the bytes of a project file; a project it reads is normalised, written in
// both styles and read back equal.
void projectReader(std::string_view bytes);

// CubeLUT::parse on the text of a ".cube" file; a table it reads is whole and can be sampled anywhere.
void cubeReader(std::string_view bytes);

// HTTPRequest::parse on the bytes a tool-server connection has read so far, under the usual limits and
// under tight ones; what it reads keeps the promises the listener builds on.
void httpRequestParser(std::string_view bytes);

}  // namespace lumivane::fuzz
