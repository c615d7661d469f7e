#pragma once

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "agents/MCPToolRegistry.h"
#include "agents/tools/MCPTools.h"
#include "model/MediaAsset.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane::testsupport {

// An imported asset as the groups see it: only its id, kind, length and sound matter to them.
inline MediaAsset sampleAsset(MediaKind kind, double seconds, bool sound, std::string name = {}) {
    MediaAsset a;
    a.id = Uuid::random();
    a.name = std::move(name);
    a.kind = kind;
    a.endSecond = seconds;
    a.hasAudio = sound;
    return a;
}

// The program's tool table, as its start fills it before any self-check runs.
inline void useProgramTools() {
    MCPToolRegistry& tools = MCPToolRegistry::shared();
    if (!tools.find("set_transform")) MCPTools::registerAll(tools);
}

// A run whose lines are collected.
struct CollectedRun {
    CollectedRun(const std::filesystem::path& media, const std::filesystem::path& out, SelfTestServices services,
                 SelfTestLimits limits = {})
        : run(media, out, std::move(services), [this](std::string_view line) { lines.emplace_back(line); }, limits) {}
    std::vector<std::string> lines;
    SelfTestRun run;
};

// Report lines, each matched in full by the pattern at its place.
inline void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& patterns) {
    ASSERT_EQ(lines.size(), patterns.size()) << ::testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i] << "\n  !~ " << patterns[i];
}

// The closing groups' lines when all goes well, from DOWNLOAD to CAPTIONS, on media whose first sound file
// is the download's source and whose first video with sound is the captions' main video.
// The tool server's stage, after the media stretch.
inline const std::vector<std::string> toolStageLines{
    "AUTO PLAN OK bpm=128\\.\\d beats=\\d+ steady=true shots=([2-9]|\\d{2,}) onBeat=true onBar=true inside=true "
    "clash=false built=true",
    "MCP TOOLS OK v1=\\[\"0\\.0-2\\.5\", \"3\\.0-4\\.0\"\\] grade=true audio=true undo=true "
    "error=No clip with id nope\\. get_project has them\\.",
    // The tool calls export through their own editor's queue, never a stand-in engine.
    "MCP MORE OK bad_font=true captions=true captions_off=true delete=true detach=true duplicate=true export=true "
    "export_refused_in_magic=true freeze=true in_out=true markers=true reverse=true search=true solid=true title=true "
    "track=true transform=true undo=true"};

// The check of the draft that the tool calls edited, which opens the closing stage.
inline const std::string magicDraftOKLine =
    "MAGIC DRAFT OK speed=true ramp=true untouched=true replay=true failing=0/21 shape=true "
    "edits=\\d+ startFree=([2-9]|\\d{2,}) refused=true";

inline const std::vector<std::string> closingGroupLines{
    "DOWNLOAD OK kept=true notes=true refusedPage=true refusedHTTP=true leftovers=0",
    "MEDIA DELETE OK gone=true undo=true redo=true",
    "SHOWING OK \\[\"dog\"\\] girl=\\[\"dog\"\\]",
    "MOMENTS OK plain=\\d+\\.\\d\\d\\+\\d+\\.\\d\\d(,\\d+\\.\\d\\d\\+\\d+\\.\\d\\d)* "
    "wanted=\\d+\\.\\d\\d\\+\\d+\\.\\d\\d(,\\d+\\.\\d\\d\\+\\d+\\.\\d\\d)*",
    "MENTIONS OK every=true \\(20 clips, \\d+\\.\\ds\\) ramp=true .* count=true tags=true speech=true cut=true .* "
    "time=true typed=true clip=true \\[\"Hi\", \"Hi·2\", \"A\", \"Song\", \"B\", \"A·2\", \"B·2\"\\] move=true "
    "keep=true find=true plain=true remove=true end=true range=true look=true whole=true brief=true",
    "LOCAL IMPROVE OK [^|]+ \\| gapless=true beats=true bar=true repeats=true trimmed=true song=true title=true "
    "cuts=\\[[^|]*\\] \\| recipe=true length=[^|]* \\| longer=true end=[^|]* \\| only=true read=true [^|]* \\| "
    "sfx=true placed=3 [^|]* \\| check=true lengths=true",
    "SHORTCUTS OK find=true move=true steal=true saved=true reset=true menu=true",
    "CAPTIONS draw white=(4[1-9]|[5-9]\\d|\\d{3,}) yellow=(1[1-9]|[2-9]\\d|\\d{3,}) elsewhere=0",
    "CAPTIONS OK sound=true phrases=true \\[\"so here\\\\'s the thing\\.\", \"we made it\"\\] placed=true "
    "follows=true \\[\"7\\.050\", \"7\\.900\"\\] fixed=true drawn=true removed=true trackGoes=true afresh=true "
    "typing=true/true"};

}  // namespace lumivane::testsupport
