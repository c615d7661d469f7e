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

// A JSON-RPC body through MCPGate and MCPServer::handleRPC on an offscreen editor (tool calls and their
// arguments included): an answer is one JSON-RPC result or error, and a refused call changes nothing.
void mcpRequest(std::string_view bytes);

// MCPBridge::handleLine on the lines an agent app writes to "lumivane --mcp", against a server whose
// answers come from the same bytes; every line read is answered by at most one line of UTF-8 text.
void bridgeLines(std::string_view bytes);

// Preferences on a settings file of these bytes (in a folder of its own): every key reads as any type,
// and a change is saved without losing a key.
void preferencesFile(std::string_view bytes);
// ShortcutStore on a "shortcuts" setting of these bytes: what it takes is saved and read back the same.
void savedShortcuts(std::string_view bytes);

// The analysis caches: ClipAnalysis and MusicAnalysis, SceneTagStore, TranscriptFile and MediaNotes on
// the bytes of a cache file; what they read is written and read back the same.
void analysisCache(std::string_view bytes);
void sceneCache(std::string_view bytes);
void transcriptCache(std::string_view bytes);
void noteCache(std::string_view bytes);

// The media store's binary caches: a ".wave" file, a ".scrub709" proxy and a filmstrip property list;
// what they read stays inside the file.
void waveFile(std::string_view bytes);
void scrubFile(std::string_view bytes);
void filmstripFile(std::string_view bytes);

// Codex's "config.toml": the program's entry is cut out and put back without touching the rest; and the
// JSON of Claude's configuration and extension manifests.
void codexConfig(std::string_view bytes);
void agentConfigJson(std::string_view bytes);

// What other programs send: a later launch's documents on the hand-over socket, the local model's
// answer (read by HTTPAnswer as the connection's bytes, whole or split, and as a chat completion's
// body), a download server's headers, and the update feed.
void documentMessage(std::string_view bytes);
void modelReply(std::string_view bytes);
void downloadAnswer(std::string_view bytes);
void updateFeed(std::string_view bytes);

// What the assistant reads from others: a result note's Markdown (any bytes, read within its bound of
// work, its own markup balanced), an agent's event stream (the same whatever chunks it comes in), the
// Codex tool's models cache, the sign-in status command's answer, and the local model's recipe.
void noteMarkdown(std::string_view bytes);
void agentStream(std::string_view bytes);
void codexModels(std::string_view bytes);
void signInStatus(std::string_view bytes);
void localRecipe(std::string_view bytes);

}  // namespace lumivane::fuzz
