// Matching searched words against scene tags: plurals, words of a name, synonyms, stems and prefixes.
#include <gtest/gtest.h>

#include "analysis/SceneSynonyms.h"
#include "analysis/SceneTags.h"

namespace lumivane {
namespace {

// A list holding a single tag seen at second 0, so a case below can fail only over that tag's
// name.
SceneTags one(const std::string& name, double confidence = 0.8) { return SceneTags{{{name, confidence, {0}}}}; }

TEST(SceneSearchTest, PoolAndChairs) {
    const SceneTags tags{{{"swimming pool", 0.8, {1}}, {"chair", 0.6, {2}}}};
    EXPECT_TRUE(tags.matches("pool", false));
    EXPECT_TRUE(tags.matches("Chairs", false));
    // The second argument lets a word count while it is still being typed: "po" begins "pool", the
    // second word of "swimming pool", so a prefix may start at a later word of the name too.
    EXPECT_TRUE(tags.matches("po", true));
    EXPECT_FALSE(tags.matches("po", false));
    EXPECT_FALSE(tags.matches("beach", false));
    EXPECT_FALSE(tags.matches("beach", true));
    // ASSERT rather than EXPECT, because the next line indexes the result and must not run on an
    // empty one.
    ASSERT_EQ(tags.matching("chairs").size(), 1u);
    EXPECT_EQ(tags.matching("chairs")[0].name, "chair");
    EXPECT_TRUE(tags.matching("po").empty());  // matching never takes prefixes
}

TEST(SceneSearchTest, SynonymsAndStems) {
    struct Case {
        const char* tag;
        const char* word;
        bool matches;
    };
    // Some rows need two steps at once: "vehicles" must lose its plural before it meets "vehicle",
    // a synonym of "boat". The false rows set the limits: "park" begins "parking" but isn't the
    // whole word, and "made up thing" matches by its own words alone.
    const Case cases[] = {
        {"portal", "door", true},        {"rollercoaster", "ride", true}, {"rollercoaster", "laughing", false},
        {"amusement park", "rides", true}, {"carousel", "ride", true},    {"celebration", "party", true},
        {"cityscape", "city", true},     {"surfing", "waves", true},      {"dog", "puppy", true},
        {"car", "vehicle", true},        {"airplane", "vehicle", true},   {"bus", "vehicle", true},
        {"helicopter", "vehicle", true}, {"boat", "vehicles", true},      {"smile", "smiling", true},
        {"smiles", "happy", true},       {"parking", "park", false},      {"dancing", "dancer", true},
        {"surfer", "surfing", true},     {"made up thing", "thing", true}, {"made up thing", "vehicle", false},
        {"sky", "x", false},             {"sky", "sk", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(one(c.tag).matches(c.word, false), c.matches) << c.tag << " / " << c.word;
    // Two letters: only an equal candidate, or a prefix while typing.
    EXPECT_TRUE(one("ox").matches("ox", false));
    EXPECT_TRUE(one("sky").matches("sk", true));
}

TEST(SceneSearchTest, StemsAndTable) {
    // A stem needn't be a word, only the same for each form: "danc" serves all five.
    for (const char* word : {"dancing", "dancer", "dances", "danced", "dance"}) EXPECT_EQ(stemSearchWord(word), "danc") << word;
    for (const char* word : {"surfing", "surfer", "surfers"}) EXPECT_EQ(stemSearchWord(word), "surf") << word;
    EXPECT_EQ(stemSearchWord("waiter"), "wait");
    // In these samples an ending goes only where at least four letters stay: "waiter" leaves
    // "wait", "races" loses just its "s" since "rac" would be too short, and "water", "hiking" and
    // "skier" stay whole.
    EXPECT_EQ(stemSearchWord("races"), "race");
    for (const char* word : {"water", "hiking", "skier"}) EXPECT_EQ(stemSearchWord(word), word);

    const auto& table = sceneSynonyms();
    // An exact count, so adding or removing a table entry means changing this number too.
    EXPECT_EQ(table.size(), 125u);
    EXPECT_EQ(table.at("people"), (std::vector<std::string>{"person", "man", "woman", "guy", "girl", "friends", "crowd"}));
    EXPECT_EQ(table.at("sunset sunrise"), (std::vector<std::string>{"sunset", "sunrise", "golden hour"}));
    EXPECT_EQ(table.at("helicopter"), std::vector<std::string>{"vehicle"});
}

TEST(SceneSearchTest, TopNamesAndMerge) {
    SceneTags tags{{{"a", 0.5, {0}}, {"b", 0.9, {0}}, {"c", 0.5, {0}}}};
    // Highest confidence first; "a" and "c" tie at 0.5 and keep their order in the list. A limit
    // above the list's size gives every name.
    EXPECT_EQ(tags.topNames(20), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(tags.topNames(1), std::vector<std::string>{"b"});

    // Each entry is a time with the names seen then. "a" is known, so it keeps its 0.5 and gains
    // 1.5 once, though two entries name it there; "new" is added at the end with 0.6, its double
    // mention at 1.5 counting once.
    tags.merge({{1.5, {"a", "new", "new"}}, {2.0, {"new"}}, {1.5, {"a"}}});
    EXPECT_EQ(tags.tags[0].confidence, 0.5);
    EXPECT_EQ(tags.tags[0].times, (std::vector<double>{0, 1.5}));
    ASSERT_EQ(tags.tags.size(), 4u);
    EXPECT_EQ(tags.tags[3], (SceneTags::Tag{"new", 0.6, {1.5, 2.0}}));
    tags.merge({});
    EXPECT_EQ(tags.tags.size(), 4u);
}

}  // namespace
}  // namespace lumivane
