// "import_media", "download_media" and "note_media" on the editor's library and a draft.
#include <gtest/gtest.h>

#include <QDir>

#include <future>

#include "../HttpsTestServer.h"
#include "agents/tools/ToolTestSupport.h"
#include "analysis/MediaNotes.h"
#include "analysis/SceneTagStore.h"
#include "analysis/Transcripts.h"
#include "media/FileStamp.h"
#include "media/MediaStore.h"
#include "platform/dispatch/MainThread.h"
#include "platform/speech/SpeechRecognizer.h"
#include "agents/tools/MCPLibraryTools.h"
#include "agents/tools/MCPCaptionsTool.h"
#include "support/MediaFixtures.h"

namespace lumivane {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Gives the paths in library order, so that the live project and a draft can each be compared with
// a plain list.
std::vector<std::string> assetPaths(const Project& project) {
    std::vector<std::string> paths;
    for (const auto& asset : project.assets) paths.push_back(asset.path);
    return paths;
}

// The paths are all checked before the first import, so one missing file stops the whole call.
// After that check a path that brings nothing only adds to the failure count.
TEST(MCPLibraryTools, ImportRefusesMissingPathsAndCountsFailuresPerPath) {
    ToolFixture f;
    TempFolder media;
    const auto tone = makeMediaFile(media, "tone.wav", sineInput(8000, 1.0));
    const auto clip = makeMediaFile(media, "clip.mp4", joined(videoInput("testsrc2", 160, 120, 30, 1.0), h264Options()));
    putFile(media / "readme.txt", "not media");

    // A leading "~" is expanded before the file is looked for, and the refusal names the expanded
    // path. The expected text is therefore built from the home folder of whoever runs the test.
    const std::string home = QDir::homePath().toStdString();
    EXPECT_EQ(refusalOf(f.call("import_media", {{"paths", {tone.string(), "/no/such/file.wav", "~/no-such-lumivane-file"}}})),
              "No file at /no/such/file.wav, " + (fs::path(home) / "no-such-lumivane-file").string());
    EXPECT_TRUE(f.editor->project().assets.empty()) << "nothing is imported when a path is missing";
    // An empty list, a bare text and a list of numbers all count as no paths. The answer is an
    // empty import with no failures, not a refusal.
    for (const nlohmann::json& paths : {nlohmann::json::array(), nlohmann::json("a.wav"), nlohmann::json({1, 2})})
        EXPECT_EQ(jsonOf(f.call("import_media", {{"paths", paths}})), nlohmann::json({{"imported", nlohmann::json::array()}, {"failed", 0}}))
            << paths.dump();

    // The imported items come back in the order of the paths, which the indexes below rely on.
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

    // Failures are counted per path given, not per file found. The folder holds three files and
    // brings nothing new, so it adds one, and the tone adds the other.
    const auto again = jsonOf(f.call("import_media", {{"paths", {tone.string(), media.path().string()}}}));
    EXPECT_EQ(again, nlohmann::json({{"imported", nlohmann::json::array()}, {"failed", 2}}))
        << "what the library has already is not added again";
    EXPECT_EQ(f.editor->project().assets.size(), 2u);
}

TEST(MCPLibraryTools, DownloadImportsTheFileAndGivesItToTheDraft) {
    ToolFixture f;
    TempFolder media;
    HttpsTestServer server(media.path());
    // The link has no file extension, so the ".wav" expected below can't come from the link and
    // has to be worked out from what the server answers.
    server.answers["/tune"] = {200, {{"Content-Type", "audio/x-wav"}}, QByteArray::fromStdString(contentsOf(makeMediaFile(media, "t.wav", sineInput(8000, 1.5))))};
    // The local server's certificate is issued by its own authorities, which the download has to
    // be told about before it can accept the https connection.
    f.seams.download.extraAuthorities = server.authorities;
    // Loading under a project file's path decides where downloads go: "Downloaded Music" is
    // expected beside "Cut.lumi".
    f.editor->load(Project{}, f.folder / "Cut.lumi", false);

    // Nothing, a number, blank text and text that is no link share one refusal. A proper link with
    // the wrong scheme gets its own, checked after the loop.
    for (const nlohmann::json& url : {nlohmann::json(), nlohmann::json(12), nlohmann::json("  "), nlohmann::json("not a link")})
        EXPECT_EQ(refusalOf(f.call("download_media", {{"url", url}})), "url is needed: the https link to the audio file.") << url.dump();
    EXPECT_EQ(refusalOf(f.call("download_media", {{"url", "http://127.0.0.1/tune"}})), "Use an https link to the audio file.");

    // The draft is opened before the download and holds its own project, so the new item has to be
    // added to both. Otherwise the agent could not use in its draft what it has just fetched.
    auto draft = MCPDraft::open(f.editor->project(), f.editor.get());
    // White space around the link is trimmed. In the name the colon becomes a space, which
    // together with the space already there gives the two spaces in "Evening  theme.wav".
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
    // The draft was given a plain pointer to the fixture's editor, so it is closed here while that
    // editor still exists.
    draft->close();
}

// Notes are kept by the path of the media file, which is why the test can read them back from
// MediaNotes without going through the tool.
TEST(MCPLibraryTools, NotesAreCutTrimmedAndReportedWhenTheyCannotBeSaved) {
    ToolFixture f;
    Sketch s;
    s.asset(MediaKind::video, 10, "beach");
    s.asset(MediaKind::video, 10, "harbour");
    f.load(s.project);
    const std::string beach = s.project.assets[0].path;

    // Trimming comes before the cut to 800 characters. Cut first, the text would lose three of its
    // places to the leading line break and spaces, and only 797 letters would be left. The calling
    // client's name is stored as the note's author.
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
    // The inner folder keeps the one in the way from being empty, so a plain remove could not
    // clear it to make room for the file.
    fs::create_directories(MediaNotes::folder() / (cacheFileName(harbour) + ".json") / "in-the-way");
    EXPECT_EQ(refusalOf(f.call("note_media", {{"asset_id", "harbour"}, {"notes", "gulls at 2s"}})), "Couldn't save the note.");
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// A library of four tagged pictures in a followed folder, a tagged video that talks, an untagged video
// without sound and a sound file without a transcript.
struct Library {
    ToolFixture f;
    TempFolder media;
    // Copies taken after the import. Looking up a misspelt name with operator[] would add an empty
    // asset instead of failing, so tests have to use the names created below.
    std::map<std::string, MediaAsset> assets;  // by name

    // The confidence drops by 0.05 before each tag, so the first gets 0.85, the second 0.80 and so
    // on: the order of the names is the order of confidence. Every tag is seen at 1 s and 2.5 s.
    // It is static so that tags can be made without building the media.
    static SceneTags tagged(std::vector<std::string> names) {
        SceneTags tags;
        double confidence = 0.9;
        for (auto& name : names) tags.tags.push_back({std::move(name), confidence -= 0.05, {1.0, 2.5}});
        return tags;
    }

    Library() {
        // The tags and transcripts below stand for the analyses; none is started meanwhile.
        f.editor->media().warmUpDelay = std::chrono::hours(1);
        const auto shots = media / "shots";
        fs::create_directories(shots / "sub");
        // A single frame of the test pattern makes a still picture.
        const Arguments picture = joined(videoInput("testsrc2", 64, 48, 1, 1.0), Arguments{"-frames:v", "1"});
        for (const std::string name : {"a", "b"}) makeMediaFile(media, "shots/" + name + ".png", picture);
        for (const std::string name : {"c", "d"}) makeMediaFile(media, "shots/sub/" + name + ".png", picture);
        const auto talk = makeMediaFile(media, "talk.mp4", joined(videoInput("testsrc2", 64, 48, 10, 1.0), sineInput(8000, 1.0), h264Options(), Arguments{"-shortest"}));
        const auto plain = makeMediaFile(media, "plain.mp4", joined(videoInput("testsrc2", 64, 48, 10, 1.0), h264Options()));
        const auto bark = makeMediaFile(media, "dog bark.wav", sineInput(8000, 1.0));
        // The pictures come in through their folder and the other files one by one, which is what
        // decides later whether an item is listed with a folder.
        const auto imported = jsonOf(f.call("import_media", {{"paths", {shots.string(), talk.string(), plain.string(), bark.string()}}}));
        // This is an EXPECT because googletest's ASSERT macros return from the function and can't
        // be used in a constructor.
        EXPECT_EQ(imported["imported"].size(), 7u) << imported.dump();
        for (const auto& asset : f.editor->project().assets) assets[asset.name] = asset;

        // "sky" is on four of the five tagged items and "dog" on two, which makes the first common
        // and leaves the second telling. "plain" and "dog bark" are left out on purpose, to stand
        // for items without tags.
        const std::map<std::string, std::vector<std::string>> tags = {
            {"a", {"sky", "dog", "tree"}}, {"b", {"sky", "dog"}}, {"c", {"sky", "car"}}, {"d", {"sea"}}, {"talk", {"sky", "person"}},
        };
        // Kept as cache files, and whatever the stores already hold in memory or in work is dropped, so that
        // they read these.
        for (const auto& [name, names] : tags) {
            SceneTagStore::shared().save(tagged(names), assets[name].path);
            SceneTagStore::shared().forget(assets[name].path);
        }

        Transcript transcript;
        transcript.language = "en-US";
        double at = 0;
        // 25 words of five letters with spaces between: 149 characters, "hello" among them.
        for (int i = 0; i < 25; ++i, at += 0.2) transcript.words.push_back({at, at + 0.15, i == 3 ? "hello" : "words"});
        Transcripts::shared().save(transcript, assets["talk"].path);
        Transcripts::shared().forget(assets["talk"].path);
    }
};

// What an item lacks shows up as an absent key, not as an empty value, so many of the checks below
// ask whether a key is there at all.
TEST(MCPLibraryTools, ListShowsTagsWithoutCommonOnesSpeechNotesAndFolders) {
    Library l;
    EXPECT_EQ(textOf(l.f.call("note_media", {{"asset_id", "plain"}, {"notes", std::string(900, 'n')}})),
              "Saved. list_media will show it with plain.");
    const auto list = jsonOf(l.f.call("list_media"));
    ASSERT_EQ(list.size(), 7u) << list.dump();
    // Items are looked up by name so that the checks don't depend on the order of the list.
    std::map<std::string, nlohmann::json> byName;
    for (const auto& item : list) byName[item["name"]] = item;

    EXPECT_EQ(byName["a"]["shows"], nlohmann::json({"dog", "tree"})) << "sky is on 4 of 5 tagged items: common";
    EXPECT_EQ(byName["d"]["shows"], nlohmann::json({"sea"}));
    EXPECT_EQ(byName["talk"]["shows"], nlohmann::json({"person"}));
    EXPECT_FALSE(byName["plain"].contains("shows"));
    // The folder is given from the imported folder's own name downwards, with " / " between the
    // levels. Files imported singly have none.
    EXPECT_EQ(byName["a"]["folder"], "shots");
    EXPECT_EQ(byName["c"]["folder"], "shots / sub");
    EXPECT_FALSE(byName["talk"].contains("folder"));

    EXPECT_EQ(byName["talk"]["speech"], true);
    const std::string says = byName["talk"]["says"];
    // The words are added until the text is longer than 120 characters and then cut. Twenty words
    // with the spaces between them make 119 characters, so the 120th is the space after them, and
    // it stays in front of the ellipsis.
    std::string expected = "words words words hello";
    while (expected.size() < 120) expected += " words";
    EXPECT_EQ(says, expected.substr(0, 120) + "\u2026") << "149 characters are cut to 120";
    EXPECT_FALSE(byName["dog bark"].contains("speech")) << "no transcript yet";
    EXPECT_EQ(byName["plain"]["notes"], std::string(800, 'n'));
    EXPECT_EQ(byName["a"]["kind"], "image");
    EXPECT_FALSE(byName["a"].contains("duration"));
}

// The share is taken of the tagged items only. In the second case "sky" is on 3 of 4, or 0.75, and
// is common; with fewer than four items even a tag on every one of them is not.
TEST(MCPLibraryTools, CommonTagsNeedFourTaggedItemsAndSixTenthsOfThem) {
    const auto tags = [](std::vector<std::vector<std::string>> items) {
        std::vector<SceneTags> out;
        for (auto& names : items) out.push_back(Library::tagged(std::move(names)));
        return MCPLibraryTools::commonTags(out);
    };
    EXPECT_EQ(tags({{"sky"}, {"sky"}, {"sky"}}), std::set<std::string>{}) << "three tagged items have no common tags";
    EXPECT_EQ(tags({{"sky", "dog"}, {"sky", "dog"}, {"sky"}, {"sea"}}), std::set<std::string>{"sky"}) << "dog: 2 of 4 is under 0.6";
    // "sky" is on 2 of 5 items, a share of 0.4. Counted by occurrence it would come to 3 of 5, the
    // very mark of 0.6, so this case tells the two ways of counting apart.
    EXPECT_EQ(tags({{"sky", "sky"}, {"sky"}, {"sea"}, {"sea"}, {"dog"}}), std::set<std::string>{}) << "a name counts once per item";
    EXPECT_EQ(tags({{"sky", "dog"}, {"sky", "dog"}, {"sky"}, {"sky"}, {"sea"}}), std::set<std::string>{"sky"});
}

// Shows is matched against tags and names, said against transcripts. The note counts the items
// that could not be judged, so that an agent doesn't take a short answer for a complete one.
TEST(MCPLibraryTools, SearchByWhatItemsShowAndSayWithNotesOfWhatIsMissing) {
    Library l;
    const auto names = [](const nlohmann::json& answer) {
        std::vector<std::string> out;
        for (const auto& hit : answer["found"]) out.push_back(hit["name"]);
        return out;
    };
    // A number and blank text both count as absent, which leaves nothing to search for.
    for (const nlohmann::json& args : {nlohmann::json::object(), nlohmann::json({{"shows", 5}, {"said", " \t"}})})
        EXPECT_EQ(refusalOf(l.f.call("search_media", args)), "Give shows and/or said.") << args.dump();

    // Outer spaces, capitals and the word "the" make no difference to the search. "dog bark" has
    // no tags and is found through its name.
    const auto dogs = jsonOf(l.f.call("search_media", {{"shows", "  the Dog "}}));
    EXPECT_EQ(names(dogs), (std::vector<std::string>{"a", "b", "dog bark"})) << dogs.dump();
    EXPECT_EQ(dogs["found"][0]["shows"], nlohmann::json::parse(R"([{"tag": "dog", "times": [1, 2.5]}])"));
    EXPECT_FALSE(dogs["found"][2].contains("shows")) << "found by its name";
    EXPECT_EQ(dogs["note"], "1 item hasn't been looked through yet.") << "plain has no tags; the sound file isn't counted";
    EXPECT_EQ(dogs["times"], "Seconds in each file, like source_start.");

    // Once "the" is dropped, shows is empty and sets no condition, so speech alone decides.
    const auto hello = jsonOf(l.f.call("search_media", {{"shows", "the"}, {"said", "HELLO words"}}));
    EXPECT_EQ(names(hello), std::vector<std::string>{"talk"}) << "pictures never appear";
    // The hit runs from the start of "hello" at 0.6 to the end of the word after it, 0.8 + 0.15 =
    // 0.95. The quoted words add the three spoken before the hit and five of those after it.
    EXPECT_EQ(hello["found"][0]["said"], nlohmann::json::parse(R"([{"start": 0.6, "end": 0.95, "words": "words words words hello words words words words words words"}])"));
    EXPECT_EQ(hello["note"], "2 haven't been heard yet (get_transcript hears one now).");

    // An item must meet both conditions. The dog items don't say "hello", and "talk" says it but
    // shows no dog. Among the items matching "dog" only "dog bark" still has to be heard, so the
    // count is 1 here and not 2.
    const auto both = jsonOf(l.f.call("search_media", {{"shows", "dog"}, {"said", "hello"}}));
    EXPECT_TRUE(both["found"].empty());
    EXPECT_EQ(both["note"], "1 item hasn't been looked through yet; 1 haven't been heard yet (get_transcript hears one now).");
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// A recogniser whose model is present or not, and which never hears anything.
struct DeafRecognizer : SpeechRecognizer {
    // Tests switch this while a store is using the recogniser, to tell a missing model from a run
    // that fails: with it true, begin() still fails, but as an attempt.
    bool present = true;
    bool available() const override { return present; }
    std::string language() const override { return "en-US"; }
    int sampleRate() const override { return 16000; }
    Result<std::unique_ptr<SpeechRecognition>> begin() override { return makeError(ErrorKind::failed, "no model"); }
};

// A transcript store of its own over that recogniser: what it has not cached, it fails to hear at once.
struct DeafStore {
    // The store is declared last because building it calls setup(), which reads the recogniser.
    // Being last it is also destroyed first, while the cache folder its setup refers to still
    // exists.
    std::shared_ptr<DeafRecognizer> recognizer = std::make_shared<DeafRecognizer>();
    TempFolder cache;
    Transcripts store{setup()};

    Transcripts::Setup setup() {
        Transcripts::Setup s;
        s.recognizer = recognizer;
        // The folder is asked for through this object's address, so a DeafStore must stay where it
        // was built and not be copied or moved.
        s.cacheFolder = [this] { return cache.path(); };
        s.schedule = [](std::chrono::milliseconds delay, std::function<void()> work) { runOnMainAfter(delay, std::move(work)); };
        return s;
    }
};

TEST(MCPInspectionTools, TranscriptsAsSentencesPausesAndWordsOrAStatus) {
    Library l;
    DeafStore deaf;
    auto& recognizer = deaf.recognizer;
    Transcripts& store = deaf.store;
    // From here on the tool reads this store and not the shared one that Library filled, so the
    // transcripts it should find are saved again below.
    l.f.seams.transcripts = &store;

    Transcript talk;
    talk.language = "en-US";
    // "Hello there." then a second sentence after a pause of 1.2 s; the 1 s item ends before the words do.
    talk.words = {{0.6, 0.9, "Hello"}, {1.0, 1.3, "there."}, {2.5, 2.8, "Come"}, {2.9, 3.2, "in"}};
    store.save(talk, l.assets["talk"].path);
    // A transcript without words is a result of its own: the file was heard and nobody spoke. It
    // has to give "no_speech", unlike a file that has no transcript at all.
    store.save(Transcript{{}, "en-US"}, l.assets["dog bark"].path);

    // Leaves the words key out when no value is given, so that absent and wrongly typed values can
    // be tried separately.
    const auto ask = [&](const std::string& id, nlohmann::json words = nullptr) {
        nlohmann::json args = {{"asset_id", id}};
        if (!words.is_null()) args["words"] = words;
        return jsonOf(l.f.call("get_transcript", args));
    };
    const auto ready = ask("talk", true);
    EXPECT_EQ(ready["status"], "ready") << ready.dump();
    EXPECT_EQ(ready["language"], "en-US");
    // The full stop and the silence of 1.2 s end the first sentence. The gaps of 0.1 s between
    // words are not listed as pauses, while the silence before the first word is.
    EXPECT_EQ(ready["sentences"], nlohmann::json::parse(R"([{"start": 0.6, "end": 1.3, "text": "Hello there."},
                                                            {"start": 2.5, "end": 3.2, "text": "Come in"}])"));
    EXPECT_EQ(ready["pauses"], nlohmann::json::parse(R"([{"start": 0, "end": 0.6}, {"start": 1.3, "end": 2.5}])"))
        << "no pause after words that run past the end";
    // Each word is a short list of start, end and text, which keeps a long transcript small.
    EXPECT_EQ(ready["words"][1], nlohmann::json::parse(R"([1, 1.3, "there."])"));
    EXPECT_FALSE(ask("talk", "yes").contains("words")) << "words that is not a boolean counts as false";

    const auto quiet = ask("dog bark", true);
    EXPECT_EQ(quiet["status"], "no_speech");
    EXPECT_EQ(quiet["note"], "Nobody talks in it (or only music or noise).");
    EXPECT_FALSE(quiet.contains("language") || quiet.contains("sentences") || quiet.contains("words"));

    // A picture and a video without a sound track get the same status. The answer carries the
    // item's real id even though it was asked for by name.
    for (const std::string name : {"a", "plain"})
        EXPECT_EQ(ask(name), nlohmann::json({{"asset_id", l.assets[name].id.string()}, {"status", "no_sound"}, {"note", name + " has no sound."}}));

    // Without the transcript cached, the run fails at once.
    std::filesystem::remove(store.cacheFile(l.assets["dog bark"].path));
    // Both the cache file and what the store holds in memory have to go. With either left, the
    // earlier empty transcript could still be found and the answer would be "no_speech".
    store.forget(l.assets["dog bark"].path);
    EXPECT_EQ(ask("dog bark")["note"], "Couldn't hear what's said in dog bark.");

    // Without a model even "talk" is unavailable, although its transcript was saved and answered
    // as ready above.
    recognizer->present = false;
    const auto unavailable = ask("talk");
    EXPECT_EQ(unavailable["status"], "unavailable");
    EXPECT_EQ(unavailable["note"], "Hearing speech needs the English speech model on this computer.");
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

TEST(MCPCaptionsTool, CaptionsFromSpeechStyledCorrectedAndRemoved) {
    Library l;
    DeafStore deaf;
    auto& recognizer = deaf.recognizer;
    Transcripts& store = deaf.store;
    l.f.seams.transcripts = &store;

    // The project is built anew around the library's assets: the talking video as a linked picture
    // and sound from 0 to 1 s, and a title above it that has no sound.
    Sketch s;
    s.project.assets = l.f.editor->project().assets;
    const auto [picture, sound] = s.pair(l.assets["talk"].id, s.v(1), s.a(1), 0, 1);
    s.add(ClipKind::text, s.v(2), 0, 1);
    l.f.editor->load(s.project, std::nullopt, false);
    // Loading opens the media again; the captions read the talk's cached transcript.
    ASSERT_TRUE(spinUntil([&] { return l.f.editor->media().audioURL(l.assets["talk"].id).has_value(); }, 60000));

    // This is refused before anything changes, so the one undo step counted further down belongs
    // to the call that follows.
    EXPECT_EQ(refusalOf(l.f.call("set_captions", {{"clip_ids", {"abc"}}})), "clip_ids aren't clip ids from get_project.");
    // Called without arguments, the tool picks the clips itself and uses its default size,
    // position and highlight.
    const auto made = jsonOf(l.f.call("set_captions"))["captions"];
    EXPECT_EQ(made["size"], 64);
    EXPECT_EQ(made["position"], 0.78);
    EXPECT_EQ(made["highlight"], true);
    EXPECT_EQ(made["clip_ids"], nlohmann::json({sound.string()})) << "the talking video's sound is captioned";
    ASSERT_GE(made["count"].get<int>(), 1) << made.dump();
    EXPECT_EQ(l.f.editor->history().undoStack().size(), 1u) << "one change per call";

    // Values out of range are brought to the nearest limit instead of being refused: 10 becomes 28
    // and 1 becomes 0.95.
    const auto styled = jsonOf(l.f.call("set_captions", {{"size", 10}, {"position", 1}, {"highlight", "no"}}))["captions"];
    EXPECT_EQ(styled["size"], 28);
    EXPECT_EQ(styled["position"], 0.95);
    EXPECT_EQ(styled["highlight"], true) << "a highlight that is not a boolean counts as absent";

    // An edit reaches a caption up to half a second away, so 0.6 s past the last one finds nothing
    // and 0.3 s past it still finds that caption.
    const double end = made["captions"].back()["end"];
    char late[32];
    // The refusal gives the time with two decimals, so the expected text is formatted the same
    // way.
    std::snprintf(late, sizeof late, "%.2f", end + 0.6);
    EXPECT_EQ(refusalOf(l.f.call("set_captions", {{"edit", {{{"at", end + 0.6}, {"text", "x"}}}}})), std::string("No caption at ") + late + "s.");
    EXPECT_EQ(refusalOf(l.f.call("set_captions", {{"edit", {{{"at", "1"}, {"text", "x"}}}}})), "Each edit needs at (timeline seconds) and text.");
    const std::string before = made["captions"].back()["text"];
    std::string typed;
    // The replacement has as many words as the caption it replaces, counted as the spaces plus
    // one, so each typed word stands for one spoken word.
    for (std::size_t words = std::count(before.begin(), before.end(), ' ') + 1; words > 0; --words) typed += typed.empty() ? "fixed" : " fixed";
    const auto fixed = jsonOf(l.f.call("set_captions", {{"edit", {{{"at", end + 0.3}, {"text", typed}}}}}))["captions"];
    EXPECT_EQ(fixed["captions"].back()["text"], typed) << "word for word: " << fixed.dump();

    recognizer->present = false;
    EXPECT_EQ(refusalOf(l.f.call("set_captions", {{"clip_ids", {picture.string()}}})),
              "Captions need speech recognition, which needs the English speech model on this computer.");
    EXPECT_EQ(jsonOf(l.f.call("set_captions", {{"remove", true}})), nlohmann::json({{"captions", nullptr}}))
        << "removal needs no speech model";
    // Removing the captions also drops the typed corrections, so they can't come back with
    // captions made later.
    EXPECT_FALSE(l.f.editor->project().captionFixes.has_value());
    // The model has to be present again, so that the refusal below is about the title clip and not
    // about missing speech recognition.
    recognizer->present = true;
    const auto title = std::find_if(s.project.clips.begin(), s.project.clips.end(), [](const Clip& c) { return c.kind == ClipKind::text; })->id;
    EXPECT_EQ(refusalOf(l.f.call("set_captions", {{"clip_ids", {title.string()}}})), "Those clips have no sound to caption.");
}

// A recogniser that hears nothing until it is let go: meanwhile its store never answers a waiter.
struct StuckRecognizer : SpeechRecognizer {
    // A shared future can be waited on by every run of begin(). Once the promise is kept, later
    // runs pass without stopping.
    std::shared_future<void> gate;
    bool available() const override { return true; }
    std::string language() const override { return "en-US"; }
    int sampleRate() const override { return 16000; }
    Result<std::unique_ptr<SpeechRecognition>> begin() override {
        gate.wait();
        return makeError(ErrorKind::failed, "let go");
    }
};

// With a recogniser that is stuck, each wait runs to its limit, so counting the limits handed to
// the store's schedule counts the waits themselves.
TEST(MCPCaptionsTool, WaitsOnceForEachSoundFileNotForEachClip) {
    ToolFixture f;
    f.editor->media().warmUpDelay = std::chrono::hours(1);
    TempFolder media;
    const auto one = makeMediaFile(media, "one.wav", sineInput(8000, 1.0));
    // The second tone has another pitch, so the two files differ in content as well as in name.
    const auto two = makeMediaFile(media, "two.wav", sineInput(8000, 1.0, 660));
    const auto imported = jsonOf(f.call("import_media", {{"paths", {one.string(), two.string()}}}));
    ASSERT_EQ(imported["imported"].size(), 2u) << imported.dump();

    std::promise<void> letGo;
    auto recognizer = std::make_shared<StuckRecognizer>();
    recognizer->gate = letGo.get_future().share();
    TempFolder cache;
    // The store's schedule writes to this list by reference, so it is declared before the store
    // and outlives it.
    std::vector<std::chrono::milliseconds> limits;
    Transcripts::Setup setup;
    setup.recognizer = recognizer;
    setup.cacheFolder = [&] { return cache.path(); };
    // Each limit is counted and then passes at once.
    setup.schedule = [&](std::chrono::milliseconds limit, std::function<void()> work) {
        limits.push_back(limit);
        // Ten milliseconds stand in for the real limit. The test sees the timeout happen without
        // spending 30 s on each wait.
        runOnMainAfter(std::chrono::milliseconds(10), std::move(work));
    };
    Transcripts store(setup);
    f.seams.transcripts = &store;
    // The limit is set in seconds, and the store is handed it as 30000 ms, the value compared
    // below.
    f.seams.transcriptWait = 30;

    // Two clips of one file share a single wait, and four clips of two files need two, even though
    // the files alternate on the track.
    const struct {
        std::vector<std::string> files;  // of the clips, one after another on A1
        std::size_t waits;
    } cases[] = {{{"one", "one"}, 1}, {{"one", "two", "one", "two"}, 2}};
    for (const auto& c : cases) {
        Sketch s;
        s.project.assets = f.editor->project().assets;
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const auto asset = std::find_if(s.project.assets.begin(), s.project.assets.end(),
                                            [&](const MediaAsset& m) { return m.name == c.files[i]; });
            // Clips start 2 s apart and last 0.5 s, so they don't overlap on the one track.
            ids.push_back(s.add(ClipKind::audio, s.a(1), 2.0 * i, 0.5, asset->id).id.string());
        }
        f.load(s.project);
        // Loading opens the media again, and the sound of each item has to be ready before
        // captions can be asked for.
        ASSERT_TRUE(spinUntil([&] {
            return std::all_of(s.project.assets.begin(), s.project.assets.end(),
                               [&](const MediaAsset& m) { return f.editor->media().audioURL(m.id).has_value(); });
        }, 60000));
        // Anything scheduled while the project was loading is dropped, so that only the waits of
        // the call below are counted.
        limits.clear();
        const auto answer = jsonOf(f.call("set_captions", {{"clip_ids", ids}}));
        // The call still answers with all the clips although nothing was heard in time: running
        // out of time is not a refusal.
        EXPECT_EQ(answer["captions"]["clip_ids"].size(), ids.size()) << answer.dump();
        EXPECT_EQ(limits, std::vector<std::chrono::milliseconds>(c.waits, std::chrono::milliseconds(30000)))
            << "one wait of the full limit per sound file, " << c.files.size() << " clips";
    }
    // The recogniser must be let go before the store can finish. The test then waits until the
    // store is idle, so that no run is left using the objects declared above when they are
    // destroyed.
    letGo.set_value();
    EXPECT_TRUE(spinUntil([&] { return !store.working() && store.queue().empty(); }, 60000));
}

// Half a second before a caption still counts, so 0.5 finds the one starting at 1. Half a second
// after its end no longer does, so 4.5 finds none. At 2.5 both captions are equally far away and
// neither is chosen, while 2.51 is nearer to the second.
TEST(MCPCaptionsTool, AnEditMeansTheCaptionShowingOrTheNearestWithinHalfASecond) {
    std::vector<CaptionBlock> blocks(2);
    blocks[0].start = 1, blocks[0].end = 2;
    blocks[1].start = 3, blocks[1].end = 4;
    const struct {
        double at;
        // The expected caption is named by its start, 1 or 3, and an empty value means that none
        // should be found.
        std::optional<double> start;
    } cases[] = {{1, 1}, {1.99, 1}, {2, 1}, {2.49, 1}, {2.5, std::nullopt}, {2.51, 3}, {4.3, 3}, {4.5, std::nullopt}, {0.5, 1}, {0.49, std::nullopt}};
    for (const auto& c : cases) {
        const auto block = MCPCaptionsTool::captionAt(blocks, c.at);
        EXPECT_EQ(block ? std::optional<double>(block->start) : std::nullopt, c.start) << c.at;
    }
}

}  // namespace
}  // namespace lumivane
