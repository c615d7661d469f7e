/*
 * Checks how a request's words are matched to media files and turned into an action on them. Names
 * are looked up in the library first; `resolveMediaAction` then weighs the words, the model's own
 * answer and what was mentioned, and writes the result into a `LocalRecipe`. That recipe is
 * compared as a whole, so a side effect on another field shows up too. The last test picks sound
 * effects by kind and length.
 */
#include <gtest/gtest.h>

#include "assistant/LocalMedia.h"
#include "assistant/LocalWords.h"

namespace lumivane::localmedia {
namespace {

// Every file gets a fresh random id, so two files of the same name are still told apart.
MediaAsset file(const char* name, MediaKind kind = MediaKind::video, double duration = 5) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.name = name;
    asset.kind = kind;
    asset.endSecond = duration;
    return asset;
}

std::vector<std::string> namesOf(const std::vector<MediaAsset>& files) {
    std::vector<std::string> names;
    for (const MediaAsset& f : files) names.push_back(f.name);
    return names;
}

TEST(LocalMediaTest, NamedFilesStandAloneOrByTheirNumber) {
    const std::vector<MediaAsset> library{file("Beach"), file("IMG_1234"), file("A7"), file("Sunset_01"),
                                          file("city lights"), file("x+y (2)")};
    struct Case {
        const char* request;
        std::vector<std::string> named;
    };
    // Case doesn't matter, but the name must stand alone: "beaches", "sunset_012" and a following
    // é all spoil the match. A file's number alone is enough for IMG_1234. The short name A7 is
    // not taken even when it stands alone. Signs such as + and brackets in a name are matched as
    // they are.
    const Case cases[] = {
        {"only the beach clips", {"Beach"}},
        {"beaches only", {}},
        {"keep 1234", {"IMG_1234"}},
        {"keep img_1234 please", {"IMG_1234"}},
        {"keep 12345", {}},
        {"use a7", {}},
        {"use sunset_01 and City Lights", {"Sunset_01", "city lights"}},
        {"use sunset_012", {}},
        {"drop x+y (2).", {"x+y (2)"}},
        {"the beach\u00E9 one", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(mediaNamedInRequest(QString::fromUtf8(c.request), library)), c.named) << c.request;
}

// Where a file is named: its name's first place standing alone, else its number standing as a word.
TEST(LocalMediaTest, FindsWhereAFileIsNamed) {
    // Places count from 0. In the first request the "art" inside "smart" is passed over and the
    // one at 30 found. In the third, 91234 and 1234-b are other words, so the number counts only
    // at 27.
    const std::tuple<const char*, const char*, std::optional<qsizetype>> cases[] = {
        {"Art", "a smart move: put beach after art", 30},
        {"Art", "artistic", std::nullopt},
        {"IMG_1234", "swap 91234 and 1234-b with 1234", 27},
        {"IMG_1234", "put img_1234 first", 4},
    };
    for (const auto& [name, request, at] : cases) {
        // `namedAt` is given text that is already lower case; these requests are written that way.
        const QString lower = QString::fromUtf8(request);
        const QStringList words = localwords::nameWords(lower);
        EXPECT_EQ(namedAt(file(name), lower, QSet<QString>(words.begin(), words.end())), at) << request;
    }
}

struct ActionCase {
    const char* what;
    std::vector<const char*> named;
    const char* modelAction;
    const char* request;
    bool mentioned;
    bool hasPictures;
    const char* expected;  // "only", "remove" or "nothing"
    bool clearRest = false;
};

// A lone "keep" or "remove" word decides, and two opposing ones cancel out. Without such a word
// the model's answer is not simply followed: its "remove" for "use sunset_01" ends as "only", and
// for the plain name "sunset" as nothing.
TEST(LocalMediaTest, MediaActionFollowsTheRequestsWords) {
    const ActionCase cases[] = {
        {"model remove, no remove word", {"Sunset_01"}, "remove", "use sunset_01", false, false, "only"},
        {"plain name without a word", {"Sunset"}, "remove", "use sunset", false, false, "nothing"},
        {"pictures set the model aside", {"drone"}, "unchanged", "take out the drone", false, true, "remove"},
        {"both words", {"drone", "beach"}, "unchanged", "keep drone but delete beach", false, true, "nothing"},
        {"nothing else", {"beach"}, "unchanged", "only beach, nothing else", false, false, "only", true},
        {"mentioned, model says nothing", {"beach"}, "unchanged", "beach", true, false, "only"},
        {"mentioned, also", {"beach"}, "unchanged", "beach too", true, false, "nothing"},
        {"mentioned, model remove", {"beach"}, "remove", "beach", true, false, "nothing"},
        {"model only, plain name with keep", {"beach"}, "only", "keep beach", false, false, "only"},
        {"model remove kept with a remove word", {"IMG_1"}, "remove", "drop img_1", false, false, "remove"},
        {"model says nothing, name with a digit", {"IMG_1"}, "unchanged", "img_1 looks nice", false, false, "nothing"},
    };
    for (const ActionCase& c : cases) {
        std::vector<MediaAsset> named;
        for (const char* name : c.named) named.push_back(file(name));
        // Either all named files count as mentioned or none do.
        std::set<Uuid> mentioned;
        if (c.mentioned)
            for (const MediaAsset& f : named) mentioned.insert(f.id);
        std::set<Uuid> ids;
        for (const MediaAsset& f : named) ids.insert(f.id);
        LocalRecipe recipe;
        // Names none of the files, so it has to be there unchanged afterwards.
        recipe.cannotDo = "fireworks";
        resolveMediaAction(recipe, named, c.modelAction, QString::fromUtf8(c.request), mentioned, c.hasPictures);
        LocalRecipe expected;
        expected.cannotDo = "fireworks";
        // For "nothing" the expected recipe stays as it is, so names and ids must not be filled in
        // either.
        if (std::string(c.expected) != "nothing") {
            (std::string(c.expected) == "only" ? expected.keepOnly : expected.takeOut) = ids;
            expected.mediaNames = std::vector<std::string>(c.named.begin(), c.named.end());
            expected.clearRest = c.clearRest;
        }
        EXPECT_EQ(recipe, expected) << c.what << ": " << recipe.summary();
    }
}

TEST(LocalMediaTest, NamingAFileIsNoLongerSomethingItCantDo) {
    const std::vector<MediaAsset> named{file("Drone")};
    LocalRecipe recipe;
    // The complaint names the file in other letter case. As the file is known and can be removed,
    // the complaint is cleared.
    recipe.cannotDo = "Remove DRONE shot";
    recipe.keepOnly = {Uuid::random()};
    resolveMediaAction(recipe, named, "remove", "remove the drone", {}, false);
    EXPECT_EQ(recipe.cannotDo, "");
    EXPECT_EQ(recipe.takeOut, std::set<Uuid>{named[0].id});
    EXPECT_FALSE(recipe.clearRest);

    LocalRecipe untouched;
    // With no file named, even a clear "only" must not touch the recipe; an empty keep list would
    // otherwise have no meaning.
    resolveMediaAction(untouched, {}, "only", "only", {}, false);
    EXPECT_EQ(untouched, LocalRecipe());
}

TEST(LocalMediaTest, SoundEffectsAreShortSounds) {
    // Both limits are exclusive: 10 s and 0.05 s are out, 9.9 s and 0.06 s are in. The short video
    // fails by its kind.
    const std::vector<MediaAsset> library{file("ten", MediaKind::audio, 10), file("almost", MediaKind::audio, 9.9),
                                          file("tick", MediaKind::audio, 0.05), file("clap", MediaKind::audio, 0.06),
                                          file("video", MediaKind::video, 2)};
    EXPECT_EQ(namesOf(soundEffectFiles(library)), (std::vector<std::string>{"almost", "clap"}));
}

}  // namespace
}  // namespace lumivane::localmedia
