#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <fstream>
#include <vector>

#include "analysis/Transcripts.h"
#include "library/LibraryListing.h"
#include "library/LibraryTestProject.h"

namespace lumivane {
namespace {

using testsupport::LibraryProject;

class LibraryListingTest : public ::testing::Test {
protected:
    LibraryListing derive(const std::optional<std::string>& folder, const std::string& typed) {
        return LibraryListing::derive(library.project, folder, library.incoming, typed, sources, &cache);
    }
    Transcript said(const std::string& text) {
        Transcript transcript;
        double t = 0;
        std::string word;
        for (std::size_t at = 0; at <= text.size(); ++at) {
            if (at == text.size() || text[at] == ' ') {
                if (!word.empty()) transcript.words.push_back({t, t + 0.3, word});
                t += 0.4;
                word.clear();
            } else {
                word += text[at];
            }
        }
        return transcript;
    }

    testsupport::TempFolder folder;
    LibraryProject library{folder.path()};
    std::map<Uuid, SceneTags> tags;
    std::map<Uuid, std::shared_ptr<const Transcript>> transcripts;
    int transcriptReads = 0;
    LibrarySearch::Sources sources{
        [this](const Uuid& id) -> std::shared_ptr<const SceneTags> {
            const auto found = tags.find(id);
            return found == tags.end() ? nullptr : std::make_shared<const SceneTags>(found->second);
        },
        [this](const MediaAsset& asset) -> std::shared_ptr<const Transcript> {
            ++transcriptReads;
            const auto found = transcripts.find(asset.id);
            return found == transcripts.end() ? nullptr : found->second;
        }};
    LibrarySearch::Cache cache;
};

TEST_F(LibraryListingTest, DisplayOrderFollowsTheOpenFolderAndTheSearch) {
    const std::string shoot = library.shoot, broll = library.broll, gone = library.gone;
    struct Case {
        std::optional<std::string> folder;
        std::string search;
        std::vector<std::string> order;
        std::optional<std::string> open;
    };
    const std::vector<Case> cases = {
        // Top level: roots (by name), loose assets in project order, then the arriving files.
        {std::nullopt, "", {gone, shoot, "beach", "voice", "harbour", "incoming", "incoming"}, std::nullopt},
        // Inside a folder: its sub-folders and its own assets; nothing arriving is listed there.
        {shoot, "", {broll, "interview"}, shoot},
        {broll, "", {library.drone, "street"}, broll},
        // A search covers everything below the open folder (or the whole project) and lists no folders or
        // arriving files; spaces only is no search.
        {shoot, "a", {"air"}, shoot},
        {std::nullopt, "e", {"interview", "street", "beach", "voice"}, std::nullopt},
        {std::nullopt, "  \t ", {gone, shoot, "beach", "voice", "harbour", "incoming", "incoming"}, std::nullopt},
        // An open folder the tree does not have shows the top level.
        {library.base.string() + "/Elsewhere", "", {gone, shoot, "beach", "voice", "harbour", "incoming", "incoming"},
         std::nullopt},
        // Two quotation marks and nothing between: no phrase and no words, yet a search.
        {std::nullopt, "\"\"", {"interview", "street", "air", "lost", "beach", "voice", "harbour"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search + " in " + c.folder.value_or("top"));
        const LibraryListing listing = derive(c.folder, c.search);
        EXPECT_EQ(library.names(listing), c.order);
        EXPECT_EQ(listing.openFolder, c.open);
    }
}

TEST_F(LibraryListingTest, SplitsTheTypedTextIntoPhrasesAndWords) {
    struct Case {
        std::string typed;
        std::vector<std::string> phrases;
        std::string rest;
        std::vector<std::string> words;
        bool speech;
        std::string noMatch;
    };
    const std::vector<Case> cases = {
        {"hello", {}, "hello", {"hello"}, false, "No media matches \u201Chello\u201D"},
        {"cat\"dog\"bird", {"dog"}, "catbird", {"catbird"}, true, "Nothing says cat\"dog\"bird"},
        {"\"\"", {}, "", {}, true, "Nothing says \"\""},
        // Right quotation marks still make a phrase, but the field keeps its magnifying glass.
        {"\u201Dhi\u201D", {"hi"}, "", {}, false, "No media matches \u201C\u201Dhi\u201D\u201D"},
        {"\u201Cthank yo", {"thank yo"}, "", {}, true, "Nothing says \u201Cthank yo"},
        {"Interview \"thank you\"  Red", {"thank you"}, "Interview   Red", {"interview", "red"}, true,
         "Nothing says Interview \"thank you\"  Red"},
        // The no-match line keeps the text as typed, spaces included.
        {" a.*( ", {}, "a.*(", {"a.*("}, false, "No media matches \u201C a.*( \u201D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const LibrarySearch search(c.typed);
        EXPECT_EQ(search.phrases(), c.phrases);
        EXPECT_EQ(search.rest(), c.rest);
        EXPECT_EQ(search.words(), c.words);
        EXPECT_EQ(search.saysSpeech(), c.speech);
        EXPECT_EQ(search.noMatchText(), c.noMatch);
        EXPECT_TRUE(search.searching());
    }
}

TEST_F(LibraryListingTest, WordsMatchNamesThenSceneTags) {
    tags[library.ids["beach"]] = SceneTags{{{"dog", 0.9, {1}}, {"drinking glass", 0.8, {2}}}};
    tags[library.ids["street"]] = SceneTags{{{"bus", 0.9, {1}}, {"car", 0.7, {3}}}};
    struct Case {
        std::string typed;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"dogs", {"beach"}},    // plural "s" dropped before the tag test
        {"glass", {"beach"}},   // "ss" kept
        {"bus", {"street"}},    // three letters kept
        {"street ca", {"street"}},  // the last word may begin a tag
        {"ca street", {}},          // not when it is not the last
        {"x", {}},                  // one letter: never a tag
        {"BEACH dog", {"beach"}},   // the name without regard to case, the rest from tags
        {"ea", {"beach"}},
        {"a.*(", {}},               // never a pattern
        {"r", {"interview", "street", "air", "harbour"}},  // letters in names still count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::vector<std::string> shown;
        for (const auto& item : derive(std::nullopt, c.typed).assets) shown.push_back(item.asset->name);
        EXPECT_EQ(shown, c.shown);
    }
}

// Every tag name gets one number however many names there are (the table grows past its first size
// several times here) and reads back from it, in a cache that keeps tags and in one that doesn't.
TEST(LibrarySearchCacheTest, EveryTagNameKeepsOneNumber) {
    std::map<Uuid, std::shared_ptr<const SceneTags>> tags;
    for (int a = 0; a < 300; ++a) {
        SceneTags scene;
        for (int t = 0; t < 3; ++t) scene.tags.push_back({"tag " + std::to_string((a * 7 + t * 13) % 500), 0.9, {1.0}});
        tags[Uuid::random()] = std::make_shared<const SceneTags>(std::move(scene));
    }
    const LibrarySearch::Sources sources{[&](const Uuid& id) { return tags.at(id); }, nullptr};
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "kept" : "one search");
        LibrarySearch::Cache cache(keeps);
        std::map<std::string, std::uint32_t> numbers;
        std::set<std::uint32_t> given;
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [id, scene] : tags) {
                const std::vector<std::uint32_t>* names = cache.tagNames(id, sources);
                ASSERT_TRUE(names);
                ASSERT_EQ(names->size(), scene->tags.size());
                for (std::size_t k = 0; k < names->size(); ++k) {
                    const std::string& name = scene->tags[k].name;
                    EXPECT_EQ(cache.tagName((*names)[k]), name);
                    EXPECT_EQ(numbers.try_emplace(name, (*names)[k]).first->second, (*names)[k]) << name;
                    given.insert((*names)[k]);
                }
            }
        EXPECT_GT(numbers.size(), 200u);
        EXPECT_EQ(given.size(), numbers.size()) << "two names share a number";
    }
}

TEST_F(LibraryListingTest, PhrasesMatchWhatIsSaidAndGiveTheSnippet) {
    transcripts[library.ids["interview"]] =
        std::make_shared<const Transcript>(said("well we met at the station and thank you all for coming"));
    transcripts[library.ids["beach"]] = std::make_shared<const Transcript>(said("thank your mother"));
    struct Case {
        std::string typed;
        std::vector<std::string> shown;
        std::string match;  // of the first shown asset's snippet
    };
    const std::vector<Case> cases = {
        {"interview \"thank you\"", {"interview"}, "thank you"},
        {"\"thank yo", {"interview", "beach"}, "thank you"},  // unclosed: the last word is a prefix
        {"\"thank you\"", {"interview", "beach"}, "thank you"},
        {"\"met at\" \"all for\"", {"interview"}, "met at"},
        {"\"goodbye\"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const LibraryListing listing = derive(std::nullopt, c.typed);
        std::vector<std::string> shown;
        for (const auto& item : listing.assets) shown.push_back(item.asset->name);
        EXPECT_EQ(shown, c.shown);
        if (!listing.assets.empty()) {
            ASSERT_TRUE(listing.snippet(0));
            EXPECT_EQ(listing.snippet(0)->match, c.match);
            EXPECT_FALSE(listing.snippet(0)->before.empty());
        }
        EXPECT_EQ(listing.showsNoMatch(), c.shown.empty());
    }
    // Only assets that passed the words are asked for speech.
    transcriptReads = 0;
    derive(std::nullopt, "zzz \"thank\"");
    EXPECT_EQ(transcriptReads, 0);
}

TEST_F(LibraryListingTest, SpokenWordsAreKeptUntilTheStoreReplacesTheirTranscript) {
    const Uuid interview = library.ids["interview"], beach = library.ids["beach"];
    const auto kept = std::make_shared<const Transcript>(said("thank you all"));
    transcripts[interview] = kept;
    transcripts[beach] = std::make_shared<const Transcript>(said("hello there"));
    const auto shown = [&] {
        std::vector<std::string> names;
        for (const auto& item : derive(std::nullopt, "\"thank you\"").assets) names.push_back(item.asset->name);
        return names;
    };
    EXPECT_EQ(shown(), std::vector<std::string>{"interview"});
    const long holders = kept.use_count();  // here, the sources and the cache's words

    // The store hands out a new transcript for beach: the old one's words are let go, interview's stay.
    const std::weak_ptr<const Transcript> replaced = transcripts[beach];
    transcripts[beach] = std::make_shared<const Transcript>(said("thank you kindly"));
    cache.forgetReplacedWords();
    EXPECT_TRUE(replaced.expired());
    EXPECT_EQ(kept.use_count(), holders);
    EXPECT_EQ(shown(), (std::vector<std::string>{"interview", "beach"}));
}

// The panel reads each transcript's search text from the transcript store, which makes it when the
// transcript arrives. That lists exactly what a search making it from the words lists, with the same
// snippets, and never goes by the words of a transcript since replaced.
TEST_F(LibraryListingTest, SearchTextsKeptByTheStoreListWhatTheWordsSay) {
    testsupport::TempFolder cacheFolder;
    Transcripts::Setup setup;
    setup.cacheFolder = [&] { return cacheFolder.path(); };
    Transcripts store(std::move(setup));
    std::map<std::string, std::string> paths;
    for (const MediaAsset& asset : library.project.assets) paths[asset.name] = asset.path;
    const auto says = [&](const std::string& name, const std::string& text) {
        store.finish(paths[name], std::make_shared<const Transcript>(said(text)));
    };
    says("interview", "Thank you, EVERYONE.");
    says("street", "The CAFÉ was closed");
    says("air", "thank thank you you");
    says("lost", "thank-you e.g. Straße");  // a spoken word of two search words
    says("beach", "");                       // a transcript without words
    says("voice", "thank — you");            // a word of punctuation only between; harbour has none
    const auto transcriptOf = [&](const MediaAsset& asset) { return store.transcript(asset.path); };
    const LibrarySearch::Sources kept{sources.sceneTags, transcriptOf,
                                      [&](const MediaAsset& asset) { return store.searchText(asset.path); }};
    const LibrarySearch::Sources plain{sources.sceneTags, transcriptOf};
    const auto names = [](const LibraryListing& listing) {
        std::vector<std::string> shown;
        for (const auto& item : listing.assets) shown.push_back(item.asset->name);
        return shown;
    };

    struct Case {
        std::string typed;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"\"thank you\"", {"interview", "air", "lost", "voice"}},
        {"\"THANK YOU\"", {"interview", "air", "lost", "voice"}},
        {"\"thank yo", {"interview", "air", "lost", "voice"}},
        {"\"hank you\"", {}},  // a phrase starts at a word
        {"\"you you\"", {"air"}},
        {"\"you, everyone\"", {"interview"}},
        {"\"thank\" \"everyone\"", {"interview"}},
        {"\"thank you\" view", {"interview"}},
        {"\"café\"", {"street"}},
        {"\"CAFÉ WAS clo", {"street"}},
        {"\"cafe\"", {}},
        {"\"straße\"", {"lost"}},
        {"\"e.g\"", {"lost"}},
        {"\"?!\"", {}},
        {"\"\"", {"interview", "street", "air", "lost", "beach", "voice", "harbour"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LibrarySearch::Cache keptCache;
        const LibraryListing fromStore =
            LibraryListing::derive(library.project, std::nullopt, library.incoming, c.typed, kept, &keptCache);
        const LibraryListing fromWords =
            LibraryListing::derive(library.project, std::nullopt, library.incoming, c.typed, plain);
        EXPECT_EQ(names(fromStore), c.shown);
        EXPECT_EQ(names(fromWords), c.shown);
        for (std::size_t i = 0; i < fromStore.assets.size() && !fromStore.search.phrases().empty(); ++i) {
            const auto words = store.transcript(fromStore.assets[i].asset->path);
            ASSERT_TRUE(words);
            for (const std::string& phrase : fromStore.search.phrases())
                EXPECT_TRUE(Transcript::containsPhrase(phrase, true, words->words)) << phrase;
            const auto snippet = Transcript::findPhrase(fromStore.search.phrases().front(), true, words->words);
            EXPECT_EQ(fromStore.snippet(i), snippet);
            EXPECT_EQ(fromWords.snippet(i), snippet);
        }
    }

    // Transcripts replaced after a search: the next one goes by their new words only.
    LibrarySearch::Cache cache;
    const auto search = [&] {
        return names(LibraryListing::derive(library.project, std::nullopt, {}, "\"thank you\"", kept, &cache));
    };
    EXPECT_EQ(search(), (std::vector<std::string>{"interview", "air", "lost", "voice"}));
    says("interview", "goodbye for now");
    says("beach", "thank you kindly");
    store.forget(paths["voice"]);  // read again from the cache file, as it was
    EXPECT_EQ(search(), (std::vector<std::string>{"air", "lost", "beach", "voice"}));
}

TEST_F(LibraryListingTest, PlacesNameTheFolderOfAssetsBelowTheOpenOne) {
    struct Case {
        std::optional<std::string> folder;
        std::string typed;
        std::map<std::string, std::string> places;  // name -> place ("" for none)
    };
    const std::vector<Case> cases = {
        {std::nullopt, "e", {{"interview", "Shoot"}, {"street", "Shoot / B-roll"}, {"beach", ""}, {"voice", ""}}},
        {library.shoot, "i", {{"interview", ""}, {"air", "Shoot / B-roll / Drone"}}},
        {library.shoot, "", {{"interview", ""}}},  // not searching: no places
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " in " + c.folder.value_or("top"));
        std::map<std::string, std::string> places;
        for (const auto& item : derive(c.folder, c.typed).assets) places[item.asset->name] = item.place.value_or("");
        EXPECT_EQ(places, c.places);
    }
}

TEST_F(LibraryListingTest, AMissingRootIsReportedInsideItAndItsAssetsStayListed) {
    const LibraryListing inside = derive(library.gone, "");
    ASSERT_TRUE(inside.missingRoot);
    EXPECT_EQ(inside.missingRoot->path, library.gone);
    EXPECT_EQ(library.names(inside), std::vector<std::string>{"lost"});
    EXPECT_FALSE(derive(library.shoot, "").missingRoot);
    EXPECT_FALSE(derive(std::nullopt, "").missingRoot);
    // A root path that names a file is missing too.
    std::filesystem::remove_all(library.shoot);
    { std::ofstream(library.shoot) << "x"; }
    EXPECT_TRUE(derive(library.broll, "").missingRoot);
}

TEST_F(LibraryListingTest, AnEmptyLibraryIsOneWithoutAssetsFoldersOrArrivingFiles) {
    EXPECT_FALSE(derive(std::nullopt, "").emptyLibrary);
    Project empty;
    EXPECT_TRUE(LibraryListing::derive(empty, std::nullopt, {}, "", sources).emptyLibrary);
    EXPECT_FALSE(LibraryListing::derive(empty, std::nullopt, {Uuid::random()}, "", sources).emptyLibrary);
    Project folderOnly;
    folderOnly.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), library.shoot, std::nullopt, std::nullopt}};
    EXPECT_FALSE(LibraryListing::derive(folderOnly, std::nullopt, {}, "", sources).emptyLibrary);
    // An open empty folder of a project without assets reads as the empty library.
    EXPECT_TRUE(LibraryListing::derive(folderOnly, library.shoot, {}, "", sources).emptyLibrary);
}

}  // namespace
}  // namespace lumivane
