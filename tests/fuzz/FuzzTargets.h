#pragma once

#include <string_view>

namespace lumivane::fuzz {

// What the fuzzers feed hostile input to, one function a reader. Each takes any bytes, must never crash,
// hang or use memory out of proportion to them, and stops the process (std::abort) when a reader breaks
// its own promise (a project that reads but does not survive being written and read again, say).
// libFuzzer calls them through LibFuzzerEntry.cpp under `make fuzz`; CorpusReplayTests.cpp calls them
// with every file of corpus/ in the normal test run.
//
// The tool server's HTTP request parser gets its target here when it lands:
//   void httpRequestParser(std::string_view bytes);  with its seeds in corpus/http-request/
// and one more line in the table of CMakeLists.txt and of CorpusReplayTests.cpp.

// SavedDocument::read on the bytes of a project file; a project it reads is normalised, written in
// both styles and read back equal.
void projectReader(std::string_view bytes);

// CubeLUT::parse on the text of a ".cube" file; a table it reads is whole and can be sampled anywhere.
void cubeReader(std::string_view bytes);

}  // namespace lumivane::fuzz
