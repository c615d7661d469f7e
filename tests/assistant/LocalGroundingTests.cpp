/*
 * Checks that groundRecipe drops settings from a model's recipe that the words of the request do
 * not back up. Each case holds a recipe, a request and the recipe expected afterwards; the blocks
 * collect the cases and one loop at the end compares them all.
 */
#include <gtest/gtest.h>

#include "assistant/LocalGrounding.h"

namespace lumivane {
namespace {

using Pace = LocalRecipe::Pace;
using Music = LocalRecipe::Music;
using Frame = LocalRecipe::Frame;

TEST(LocalGroundingTest, SettingsStayOnlyWithTheirWords) {
    struct Case {
        const char* what;
        LocalRecipe model;
        const char* request;
        LocalRecipe grounded;
    };
    std::vector<Case> cases;
    {
        LocalRecipe model;
        model.pace = Pace::fast;
        model.seconds = 30;
        LocalRecipe grounded;
        grounded.seconds = 30;
        cases.push_back({"pace without a pace word", model, "make it 30 seconds", grounded});
    }
    // Every request here but the first has a digit, and only those keep the length. The number is
    // not compared with the setting: "about 45s" still keeps the model's 60.
    for (const char* request : {"make it a minute long", "make it 1 minute long", "length 2", "1:30 please",
                                "about 45s", "20 secs", "a 2 min one"}) {
        LocalRecipe model;
        model.seconds = 60;
        LocalRecipe grounded;
        if (std::string(request) != "make it a minute long") grounded.seconds = 60;
        cases.push_back({"a stated length", model, request, grounded});
    }
    {
        LocalRecipe model;
        model.music = Music::off;
        // A music word alone is not enough to keep music off; "change the music" has no negation,
        // so the setting goes.
        cases.push_back({"music off without a negation", model, "change the music", LocalRecipe()});
        cases.push_back({"music off with one", model, "no music", model});
        LocalRecipe added;
        added.music = Music::add;
        cases.push_back({"music without a music word", added, "make it nice", LocalRecipe()});
    }
    {
        LocalRecipe model;
        model.look = "Warm film";
        model.frame = Frame::vertical;
        LocalRecipe grounded;
        grounded.frame = Frame::vertical;
        cases.push_back({"look without a look word", model, "make it vertical", grounded});
        LocalRecipe none;
        none.look = "none";
        cases.push_back({"looks off with a grade word", none, "take the grade off", none});
    }
    {
        LocalRecipe model;
        model.music = Music::add;
        model.cannotDo = "add sound effects, a title and music";
        model.shown = {Uuid::random()};
        model.title = "x";
        // Copied from the model so that the random id in shown is the same in both.
        LocalRecipe grounded = model;
        // The list is split at commas and "and". The title and music items go because the recipe
        // sets both; no setting covers sound effects.
        grounded.cannotDo = "add sound effects";
        cases.push_back({"cannotDo items", model, "add sound effects and music", grounded});
    }
    {
        LocalRecipe model;
        // "a dog" goes although the request says it, because its words are too short to count. The
        // blank items left by the stray separators go too.
        model.cannotDo = "a dog, add fireworks,  and   ";
        LocalRecipe grounded;
        grounded.cannotDo = "add fireworks";
        cases.push_back({"short words never count", model, "a dog with fireworks", grounded});
        LocalRecipe covered;
        covered.cannotDo = "add some music";
        cases.push_back({"music word but no music setting", covered, "some music", covered});
    }
    for (const Case& c : cases)
        EXPECT_EQ(groundRecipe(c.model, QString::fromUtf8(c.request)), c.grounded)
            << c.what << " (" << c.request << "): " << groundRecipe(c.model, QString::fromUtf8(c.request)).summary()
            << " / " << groundRecipe(c.model, QString::fromUtf8(c.request)).cannotDo;
}

}  // namespace
}  // namespace lumivane
