// Every seed and every input the fuzzers once found troublesome, replayed through its reader with the
// normal compiler: a regression shows here without clang or libFuzzer.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "FuzzTargets.h"

namespace lumivane::fuzz {
namespace {

namespace fs = std::filesystem;

struct Reader {
    const char* folder;  // under corpus/
    std::function<void(std::string_view)> target;
};

const Reader readers[] = {
    {"project", projectReader},
    {"cube", cubeReader},
    {"http-request", httpRequestParser},
    {"mcp-request", mcpRequest},
    {"bridge-line", bridgeLines},
    {"preferences", preferencesFile},
    {"shortcuts", savedShortcuts},
    {"analysis-cache", analysisCache},
    {"scene-cache", sceneCache},
    {"transcript-cache", transcriptCache},
    {"note-cache", noteCache},
    {"wave", waveFile},
    {"scrub709", scrubFile},
    {"filmstrip", filmstripFile},
    {"codex-config", codexConfig},
    {"agent-config", agentConfigJson},
    {"document-message", documentMessage},
    {"model-reply", modelReply},
    {"download-answer", downloadAnswer},
    {"update-feed", updateFeed},
    {"note-markdown", noteMarkdown},
    {"agent-stream", agentStream},
    {"codex-models", codexModels},
    {"sign-in-status", signInStatus},
    {"local-recipe", localRecipe},
};

TEST(FuzzCorpus, EveryFileGoesThroughItsReader) {
    for (const Reader& reader : readers) {
        const fs::path folder = fs::path(LUMIVANE_FUZZ_CORPUS) / reader.folder;
        int files = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            SCOPED_TRACE(entry.path().string());
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            reader.target(bytes);  // a broken promise aborts the test
            ++files;
        }
        EXPECT_GT(files, 0) << reader.folder;
    }
}

}  // namespace
}  // namespace lumivane::fuzz
