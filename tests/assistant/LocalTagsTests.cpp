/*
 * Checks how words from a request find media by their scene tags, and how the matched words become
 * a phrase for the reply. wordMatchesTag decides on single pairs; findTaggedMedia and
 * findTaggedMediaInTags add up a score per file and return the files that share the best one, in
 * library order. The two differ in where the tags come from: a lookup function or a map keyed by
 * media id.
 */
#include <gtest/gtest.h>

#include "assistant/LocalTags.h"

namespace lumivane::localtags {
namespace {

// The random id links a file to its entry in the tag map; the name is there to make results
// readable.
MediaAsset file(const char* name) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.name = name;
    return asset;
}

SceneTags::Tag tag(const char* name, double confidence = 0.5) { return SceneTags::Tag{name, confidence, {0}}; }

TEST(LocalTagsTest, WordsMeetTagsByTheLibrarySearchRule) {
    struct Case {
        const char* word;
        const char* tag;
        bool matches;
    };
    // A plural "s" is ignored in "dogs" but kept in the three-letter "bus" and in the double s of
    // "glass". One letter is too short to match, two are enough. In UTF-8 "ñ" takes two bytes, so
    // counting bytes would let it through like "ox". A \x escape runs on through any hex digits
    // that follow, so a new word with a to f right after one needs its literal split.
    const Case cases[] = {
        {"dogs", "dog", true},
        {"dog", "dogs", true},
        {"bus", "bus", true},
        {"bu", "bus", false},
        {"glass", "glass", true},
        {"glas", "glass", false},
        {"ox", "ox", true},
        {"a", "a", false},
        {"running", "runner", true},
        {"runs", "running", false},
        {"retriever", "golden retriever", true},
        {"DOG", "dog", true},
        {"puppy", "dog", true},
        // Lengths are characters, not bytes: "ñus" has three, so its "s" stays.
        {"\xC3\xB1us", "\xC3\xB1u", false},
        {"\xC3\xB1", "\xC3\xB1", false},
        {"\xC3\xB1o", "\xC3\xB1o", true},
    };
    for (const Case& c : cases) EXPECT_EQ(wordMatchesTag(c.word, tag(c.tag)), c.matches) << c.word << " / " << c.tag;
}

TEST(LocalTagsTest, BestMatchingMedia) {
    const MediaAsset people = file("people"), dog = file("dog"), other = file("other"), untagged = file("none"),
                     twin = file("twin");
    const std::vector<MediaAsset> library{people, dog, other, untagged, twin};
    // The file named "none" has no entry at all, which must be handled as having no tags. The
    // twin's "person" tag isn't matched by the word "people", or the twin would tie in the first
    // and third searches below. Its "puppy" tag adds nothing to its dog score either: another 1 +
    // 0.5 × 0.2 = 1.1 would break the tie with the dog file.
    std::unordered_map<Uuid, SceneTags> tags{
        {people.id, SceneTags{{tag("people", 0.9)}}},
        {dog.id, SceneTags{{tag("people", 0.9), tag("dog", 0.8)}}},
        {other.id, SceneTags{{tag("car", 0.9)}}},
        {twin.id, SceneTags{{tag("person", 0.3), tag("dog", 0.8), tag("puppy", 0.2)}}},
    };
    const auto names = [](const std::vector<MediaAsset>& files) {
        std::vector<std::string> out;
        for (const MediaAsset& f : files) out.push_back(f.name);
        return out;
    };
    // A people tag of 0.9 adds 1 (no confidence), as much as the dog file's people tag: both tie.
    EXPECT_EQ(names(findTaggedMediaInTags({"people"}, library, tags)), (std::vector<std::string>{"people", "dog"}));
    // dog 0.8 adds 1.4 to both dog files: tied, in library order.
    EXPECT_EQ(names(findTaggedMediaInTags({"dog"}, library, tags)), (std::vector<std::string>{"dog", "twin"}));
    // 1.4 + 1 beats 1.4 and 1.
    EXPECT_EQ(names(findTaggedMediaInTags({"dogs", "people"}, library, tags)), (std::vector<std::string>{"dog"}));
    // Repeating a word doesn't list the file twice.
    EXPECT_EQ(names(findTaggedMediaInTags({"car", "car"}, library, tags)), (std::vector<std::string>{"other"}));
    // Without a match the result is empty; a best score of zero must not return the whole library.
    EXPECT_TRUE(findTaggedMediaInTags({"boat"}, library, tags).empty());
    EXPECT_TRUE(findTaggedMediaInTags({}, library, tags).empty());
    EXPECT_TRUE(findTaggedMediaInTags({"dog"}, {}, tags).empty());

    // The lookup form gives the same, and is asked once per medium with its place.
    std::vector<std::size_t> asked;
    const TagLookup lookup = [&](const MediaAsset& asset, std::size_t index) -> std::optional<SceneTags> {
        asked.push_back(index);
        const auto found = tags.find(asset.id);
        if (found == tags.end()) return std::nullopt;
        return found->second;
    };
    EXPECT_EQ(names(findTaggedMedia({"dog"}, library, lookup)), (std::vector<std::string>{"dog", "twin"}));
    // The untagged file at index 3 is asked about too, and the order is that of the library.
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(LocalTagsTest, PeopleTagsMatchWithoutConfidence) {
    const MediaAsset crowd = file("crowd"), both = file("both"), man = file("man"), adult = file("adult");
    const std::unordered_map<Uuid, SceneTags> tags{
        {crowd.id, SceneTags{{tag("people", 0.9)}}},
        {both.id, SceneTags{{tag("people", 0.9), tag("man", 0.8)}}},
        {man.id, SceneTags{{tag("man", 0.7)}}},
        {adult.id, SceneTags{{tag("adult", 0.2)}}},
    };
    // "man" is a synonym of people and adult. crowd 1, both 1 + 0.5 × 0.8 = 1.4, man 1.35, adult 1.
    EXPECT_EQ(findTaggedMediaInTags({"man"}, {crowd, both, man, adult}, tags), (std::vector<MediaAsset>{both}));
    // With the stronger files gone, the people tags tie at 1 despite confidences of 0.9 and 0.2.
    // Were confidence counted, crowd would win alone with 1.45 against 1.1.
    EXPECT_EQ(findTaggedMediaInTags({"man"}, {crowd, adult}, tags), (std::vector<MediaAsset>{crowd, adult}));
}

TEST(LocalTagsTest, SubjectPhrase) {
    const QString request = "show me the little brown dog and cat";
    // The phrase runs from the first matched word to the last, keeping what stands between them,
    // such as "and". Of the words just before it, "little" and "baby" are taken in, but "brown"
    // and "cute" are not. That is why dog and cat give no "little": the unmatched "brown" stands
    // in between. Words after the last match are left off, and the phrase comes out in lower case.
    EXPECT_EQ(taggedSubjectPhrase(request, {"dog", "cat"}), "dog and cat");
    EXPECT_EQ(taggedSubjectPhrase(request, {"brown", "dog"}), "little brown dog");
    EXPECT_EQ(taggedSubjectPhrase(request, {"little"}), "little");
    EXPECT_EQ(taggedSubjectPhrase(request, {"horse"}), "");
    EXPECT_EQ(taggedSubjectPhrase("Dog, little", {"dog"}), "dog");
    EXPECT_EQ(taggedSubjectPhrase("the cute baby dog", {"dog"}), "baby dog");
}

}  // namespace
}  // namespace lumivane::localtags
