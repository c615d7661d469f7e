// "import_media", "download_media" and "note_media" on the editor's library and a draft.
#include <gtest/gtest.h>

#include <QDir>

#include "../HttpsTestServer.h"
#include "agents/tools/ToolTestSupport.h"
#include "analysis/MediaNotes.h"
#include "media/FileStamp.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

std::vector<std::string> assetPaths(const Project& project) {
    std::vector<std::string> paths;
    for (const auto& asset : project.assets) paths.push_back(asset.path);
    return paths;
}

TEST(MCPLibraryTools, ImportRefusesMissingPathsAndCountsFailuresPerPath) {
    ToolFixture f;
    TempFolder media;
    const auto tone = makeMediaFile(media, "tone.wav", sineInput(8000, 1.0));
    const auto clip = makeMediaFile(media, "clip.mp4", joined(videoInput("testsrc2", 160, 120, 30, 1.0), h264Options()));
    putFile(media / "readme.txt", "not media");

    const std::string home = QDir::homePath().toStdString();
    EXPECT_EQ(refusalOf(f.call("import_media", {{"paths", {tone.string(), "/no/such/file.wav", "~/no-such-lumivane-file"}}})),
              "No file at /no/such/file.wav, " + (fs::path(home) / "no-such-lumivane-file").string());
    EXPECT_TRUE(f.editor->project().assets.empty()) << "nothing is imported when a path is missing";
    for (const nlohmann::json& paths : {nlohmann::json::array(), nlohmann::json("a.wav"), nlohmann::json({1, 2})})
        EXPECT_EQ(jsonOf(f.call("import_media", {{"paths", paths}})), nlohmann::json({{"imported", nlohmann::json::array()}, {"failed", 0}}))
            << paths.dump();

    const auto first = jsonOf(f.call("import_media", {{"paths", {tone.string(), clip.string(), (media / "readme.txt").string()}}}));
    ASSERT_EQ(first["imported"].size(), 2u) << first.dump();
    EXPECT_EQ(first["failed"], 1) << "the text file brought nothing";
    const auto& sound = first["imported"][0];
    EXPECT_EQ(sound["kind"], "audio");
    EXPECT_EQ(sound["path"], tone.string());
    EXPECT_EQ(sound["duration"], 1);
    EXPECT_FALSE(sound.contains("width")) << "sound has no picture size";
    const auto& video = first["imported"][1];
    EXPECT_EQ(video["kind"], "video");
    EXPECT_EQ(video["width"], 160);
    EXPECT_EQ(video["fps"], 30);
    EXPECT_EQ(video["has_audio"], false);

    const auto again = jsonOf(f.call("import_media", {{"paths", {tone.string(), media.path().string()}}}));
    EXPECT_EQ(again, nlohmann::json({{"imported", nlohmann::json::array()}, {"failed", 2}}))
        << "what the library has already is not added again";
    EXPECT_EQ(f.editor->project().assets.size(), 2u);
}

TEST(MCPLibraryTools, DownloadImportsTheFileAndGivesItToTheDraft) {
    ToolFixture f;
    TempFolder media;
    HttpsTestServer server(media.path());
    server.answers["/tune"] = {200, {{"Content-Type", "audio/x-wav"}}, QByteArray::fromStdString(contentsOf(makeMediaFile(media, "t.wav", sineInput(8000, 1.5))))};
    f.seams.download.extraAuthorities = server.authorities;
    f.editor->load(Project{}, f.folder / "Cut.lumi", false);

    for (const nlohmann::json& url : {nlohmann::json(), nlohmann::json(12), nlohmann::json("  "), nlohmann::json("not a link")})
        EXPECT_EQ(refusalOf(f.call("download_media", {{"url", url}})), "url is needed: the https link to the audio file.") << url.dump();
    EXPECT_EQ(refusalOf(f.call("download_media", {{"url", "http://127.0.0.1/tune"}})), "Use an https link to the audio file.");

    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    const auto answer = jsonOf(f.call("download_media", {{"url", " " + server.url("/tune") + "\t"}, {"name", "Evening: theme"}, {"licence", 4}}, draft));
    const fs::path saved = f.folder / "Downloaded Music" / "Evening  theme.wav";
    EXPECT_EQ(answer["note"], "In the library now; add it with add_clip.") << answer.dump();
    EXPECT_EQ(answer["added"]["saved_to"], saved.string());
    EXPECT_EQ(answer["added"]["kind"], "audio");
    EXPECT_EQ(answer["added"]["duration"], 1.5);
    EXPECT_EQ(assetPaths(f.editor->project()), std::vector<std::string>{saved.string()}) << "the live library has it";
    EXPECT_EQ(assetPaths(draft->project()), std::vector<std::string>{saved.string()}) << "and so has the draft";
    EXPECT_NE(contentsOf(f.folder / "Downloaded Music" / "Sources.txt").find("  Licence: not given\n"), std::string::npos)
        << "a licence that is not text counts as not given";
    draft->close();
}

TEST(MCPLibraryTools, NotesAreCutTrimmedAndReportedWhenTheyCannotBeSaved) {
    ToolFixture f;
    Sketch s;
    s.asset(MediaKind::video, 10, "beach");
    s.asset(MediaKind::video, 10, "harbour");
    f.load(s.project);
    const std::string beach = s.project.assets[0].path;

    EXPECT_EQ(textOf(f.call("note_media", {{"asset_id", "beach"}, {"notes", "\n  " + std::string(900, 'w') + " \n"}},
                            nullptr, MCPClient{"c1", "Claude", {}})),
              "Saved. list_media will show it with beach.");
    const auto note = MediaNotes::note(beach);
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->text, std::string(800, 'w'));
    EXPECT_EQ(note->by, "Claude");

    for (const nlohmann::json& notes : {nlohmann::json(" \n\t "), nlohmann::json(5), nlohmann::json()})
        EXPECT_EQ(refusalOf(f.call("note_media", {{"asset_id", "beach"}, {"notes", notes}})), "Give notes: what's in it, with times.");
    EXPECT_EQ(MediaNotes::note(beach)->text, std::string(800, 'w')) << "a refused note leaves the earlier one";

    // A folder where the note's file would go makes the save fail.
    const std::string harbour = s.project.assets[1].path;
    fs::create_directories(MediaNotes::folder() / (cacheFileName(harbour) + ".json") / "in-the-way");
    EXPECT_EQ(refusalOf(f.call("note_media", {{"asset_id", "harbour"}, {"notes", "gulls at 2s"}})), "Couldn't save the note.");
}

}  // namespace
}  // namespace lumivane
