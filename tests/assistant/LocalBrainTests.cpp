// The model path against a stub model server on loopback.
#include <QTcpServer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/ScratchEditor.h"
#include "assistant/LocalBrain.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/EventLoop.h"
#include "support/StubModel.h"

namespace lumivane {
namespace {

using testsupport::spinUntil;
using testsupport::StubModel;

// Runs the task to its end while the event loop turns and hands back its value. The optional tells
// "not ended yet" from a value and spares T a default constructor.
template <class T>
T finished(MainTask<T> task) {
    MainTaskScope scope;
    std::optional<T> out;
    scope.start(std::move(task), [&](T value) { out.emplace(std::move(value)); });
    EXPECT_TRUE(spinUntil([&] { return out.has_value(); }, 600000));
    return std::move(*out);
}

// Gives each asset a random id, so tags and results can be matched to it. No path is set: the
// tests work from names, kinds and tags without opening a medium.
MediaAsset file(const char* name, MediaKind kind = MediaKind::video) {
    MediaAsset asset;
    asset.id = Uuid::random();
    asset.name = name;
    asset.kind = kind;
    asset.endSecond = 5;
    return asset;
}

// A complete answer that asks for nothing: 0 seconds, an empty cannotDo and "unchanged" elsewhere.
// A test names just the settings it wants different, and they replace the neutral ones by key; the
// default argument is a null value, which has no items to go through.
std::string answer(const nlohmann::json& changes = {}) {
    nlohmann::json said{{"seconds", 0},          {"pace", "unchanged"},  {"look", "unchanged"}, {"music", "unchanged"},
                        {"frame", "unchanged"}, {"cannotDo", ""},       {"mediaAction", "unchanged"}};
    for (const auto& [key, value] : changes.items()) said[key] = value;
    return said.dump();
}

// A library, its tags and a lookup that counts how often it is asked.
struct Library {
    std::vector<MediaAsset> files;
    std::unordered_map<Uuid, SceneTags> tags;
    int lookups = 0;

    // The returned function holds a pointer to this library, so the library must stay alive and in
    // place until the read is over. A medium without an entry gives no tags at all, which differs
    // from an empty set of them.
    localtags::TagLookup lookup() {
        return [this](const MediaAsset& asset, std::size_t) -> std::optional<SceneTags> {
            ++lookups;
            const auto found = tags.find(asset.id);
            if (found == tags.end()) return std::nullopt;
            return found->second;
        };
    }
};

// Waits for the whole read before returning, which keeps the library's lookup valid for as long as
// the task may call it.
Result<LocalRecipe> read(const QString& request, Library& library, std::optional<ModelEndpoint> endpoint,
                         std::set<Uuid> mentioned = {}, bool hasPictures = false) {
    return finished(LocalBrain::read(request, library.files, std::move(mentioned), hasPictures, std::move(endpoint),
                                     library.lookup()));
}

// Lets the system choose a free port and then closes the server again, which leaves a number where
// nothing is listening, so a connection to it is refused at once.
int closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const int port = server.serverPort();
    server.close();
    return port;
}

TEST(LocalBrainTest, SaysWhyTheModelCantBeAsked) {
    Library library{{file("Dog walk")}, {}};
    library.tags[library.files[0].id] = SceneTags{{{"dog", 0.9, {1}}}};

    // Without an endpoint the answer is the "off" sentence, yet the tags have been looked up by
    // then: the media part of the request is worked out before the model is considered.
    const auto off = read("a dog", library, std::nullopt);
    ASSERT_FALSE(off);
    EXPECT_EQ(off.error().message, LocalBrain::offSentence);
    EXPECT_GT(library.lookups, 0) << "candidates and tags come first";

    StubModel stub(answer());
    // An endpoint on another machine is treated as if no model were set. The stub's own count of
    // connections, checked below, shows that neither this nor the closed port reached it.
    ModelEndpoint elsewhere = stub.endpoint();
    elsewhere.address = QUrl("http://192.0.2.1:9/v1");
    EXPECT_EQ(read("a dog", library, elsewhere).error().message, LocalBrain::offSentence);

    ModelEndpoint closed = stub.endpoint();
    closed.address.setPort(closedPort());
    EXPECT_EQ(read("a dog", library, closed).error().message, LocalBrain::unreachableSentence);
    EXPECT_EQ(stub.connections, 0);

    struct Case {
        StubModel::Answer models;
        std::string_view sentence;
    };
    // Only 503 reads as a model still getting ready. Other statuses, and a 200 whose body isn't an
    // object listing models, get the general sentence, and silence counts as unreachable. The last
    // case sends 64 MiB where a short list is expected.
    const Case cases[] = {
        {{503, R"({"error":"loading"})"}, LocalBrain::notReadySentence},
        {{404, R"({"error":"no"})"}, LocalBrain::otherSentence},
        {{200, "[]"}, LocalBrain::otherSentence},
        {{200, "not json"}, LocalBrain::otherSentence},
        {{200, "{}", true}, LocalBrain::unreachableSentence},  // silent for the 3 s the probe waits
        {{200, "", false, 0, 64 << 20}, LocalBrain::otherSentence},  // more than any list of models
    };
    for (const Case& c : cases) {
        stub.answer("/v1/models", c.models);
        EXPECT_EQ(read("a dog", library, stub.endpoint()).error().message, c.sentence) << c.models.status;
        // The list of models is the last thing asked in each case, which shows that a failed probe
        // ends the read.
        EXPECT_EQ(stub.log.back().path, "/v1/models");
        EXPECT_EQ(stub.log.back().method, "GET");
    }
    // The log covers all the cases together, so the person's request never went out to a model
    // that had failed its probe.
    for (const StubModel::Logged& logged : stub.log) EXPECT_NE(logged.path, "/v1/chat/completions");
}

TEST(LocalBrainTest, ABadAnswerChangesNothingAndSaysWhat) {
    Library library{{file("Beach")}, {}};
    struct Case {
        StubModel::Answer chat;
        std::string message;
    };
    const std::string couldNot(LocalBrain::couldNotRead);
    // The server's own text stays out of the message and only its status is told. The third answer
    // has six of the seven settings, lacking "frame", and is turned down as a whole, as is one
    // with a word where the seconds belong. No part of a bad answer is used.
    const Case cases[] = {
        {{500, "secret server text"}, couldNot + "the server answered 500"},
        {{200, StubModel::completion("Sure! I'd make it calm.")}, couldNot + "the answer wasn't the seven settings"},
        {{200, StubModel::completion(R"({"seconds":0,"pace":"calm","look":"unchanged","music":"unchanged","cannotDo":"","mediaAction":"unchanged"})")},
         couldNot + "the answer wasn't the seven settings"},
        {{200, StubModel::completion(answer({{"seconds", "ten"}}))}, couldNot + "the answer wasn't the seven settings"},
        {{200, R"({"no":"choices"})"}, couldNot + "the answer wasn't the seven settings"},
    };
    for (const Case& c : cases) {
        // Only the chat path is given the case's answer; the list of models keeps the stub's usual
        // one, so the probe succeeds and the read gets as far as the chat.
        StubModel stub("");
        stub.answer("/v1/chat/completions", c.chat);
        // The underscore matters: a variable named read would hide the function of that name
        // inside its own initialiser.
        const auto read_ = read("make it calm", library, stub.endpoint());
        ASSERT_FALSE(read_) << c.message;
        EXPECT_EQ(read_.error().message, c.message);
    }
}

TEST(LocalBrainTest, TheAnswerBecomesARecipe) {
    Library library{{file("Beach")}, {}};
    struct Case {
        const char* request;
        std::string said;
        LocalRecipe recipe;
    };
    std::vector<Case> cases;
    cases.push_back({"make it nice", answer(), LocalRecipe()});
    // The same answer wrapped in a Markdown code fence must be read like the bare one.
    cases.push_back({"make it nice", "```json\n" + answer() + "\n```", LocalRecipe()});
    {
        LocalRecipe r;
        r.look = "none";
        // "none" is a choice of its own, to take looks off, and is kept. "portrait" isn't one of
        // the frame's values, so that setting stays unchanged while the rest of the answer still
        // counts.
        cases.push_back({"take the grade off", answer({{"look", "none"}, {"frame", "portrait"}}), r});
    }
    {
        LocalRecipe r;
        r.seconds = 900;
        r.pace = LocalRecipe::Pace::calm;
        // 1300.7 seconds is held to the maximum of 900. A look that isn't in the list is dropped
        // without failing the answer, unlike a value of the wrong type.
        cases.push_back({"a calm 20 minute video", answer({{"seconds", 1300.7}, {"pace", "calm"}, {"look", "Sepia"}}), r});
    }
    {
        LocalRecipe r;
        r.seconds = 30;
        r.cannotDo = "add fireworks";
        // Seconds lose their fraction instead of being rounded, so 30.9 gives 30, and the spaces
        // and line break around cannotDo are trimmed off.
        cases.push_back({"30 seconds with fireworks",
                         answer({{"seconds", 30.9}, {"cannotDo", "  add fireworks \n"}, {"music", "loud"}}), r});
    }
    for (const Case& c : cases) {
        StubModel stub(c.said);
        const auto got = read(c.request, library, stub.endpoint());
        ASSERT_TRUE(got) << c.request << ": " << got.error().message;
        EXPECT_EQ(*got, c.recipe) << c.request << ": " << got->summary();
    }
}

TEST(LocalBrainTest, MediaMentionedNamedAndTagged) {
    // Each medium is found in a different way: X by its mention, Y_01 by its name in the request
    // whatever the case of its letters, and Z by its tag "dog", as its name isn't in the text.
    const MediaAsset z = file("Z"), x = file("X"), y = file("Y_01");
    Library library{{z, x, y}, {}};
    library.tags[z.id] = SceneTags{{{"dog", 0.9, {2}}}};
    StubModel stub(answer({{"mediaAction", "only"}}));
    const auto got = read("only y_01 and the dog", library, stub.endpoint(), {x.id});
    ASSERT_TRUE(got) << got.error().message;
    // The model's "only" applies to the three together, and their names don't come in library
    // order, where Z is first. Just Z counts as shown, because a tag found it and not a name.
    EXPECT_EQ(got->mediaNames, (std::vector<std::string>{"X", "Y_01", "Z"}));
    EXPECT_EQ(got->keepOnly, (std::set<Uuid>{x.id, y.id, z.id}));
    EXPECT_EQ(got->shown, (std::vector<Uuid>{z.id}));
    EXPECT_EQ(got->asked, "dog");
}

TEST(LocalBrainTest, WhatTheModelIsAsked) {
    Library library{{file("Beach day"), file("IMG_0001"), file("drone")}, {}};
    StubModel stub(answer());
    ASSERT_TRUE(read("make it calm", library, stub.endpoint()));
    // Exactly two exchanges are expected, first the probe and then the chat, so the index into the
    // log is also the order.
    ASSERT_EQ(stub.log.size(), 2u);
    EXPECT_EQ(stub.log[0].path, "/v1/models");
    EXPECT_EQ(stub.log[1].path, "/v1/chat/completions");
    EXPECT_EQ(stub.log[1].method, "POST");
    // The ordered kind of JSON keeps the keys as they were sent. The plain kind sorts them by
    // name, which would spoil the check of the properties' order and the search for the schema's
    // text below.
    const auto body = nlohmann::ordered_json::parse(stub.log[1].raw);
    EXPECT_EQ(body["model"], "test-model");
    // Neither setting is sent, so the server's own defaults hold for both.
    EXPECT_FALSE(body.contains("temperature"));
    EXPECT_FALSE(body.contains("max_tokens"));
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][1], (nlohmann::ordered_json{{"role", "user"}, {"content", "make it calm"}}));
    const std::string system = body["messages"][0]["content"];
    EXPECT_TRUE(system.starts_with(LocalBrain::instructions(library.files)));
    EXPECT_NE(system.find("Their media files are: Beach day, IMG_0001, drone. If they name files"), std::string::npos);

    const auto& format = body["response_format"];
    EXPECT_EQ(format["type"], "json_schema");
    EXPECT_EQ(format["json_schema"]["name"], "RecipeOut");
    EXPECT_EQ(format["json_schema"]["strict"], true);
    const auto& schema = format["json_schema"]["schema"];
    // The search is for the exact text, so the prompt must carry the schema in the same compact
    // form and key order as response_format does.
    EXPECT_NE(system.find(schema.dump()), std::string::npos) << "the schema is in the prompt too";
    EXPECT_EQ(schema["description"], "Settings for editing a video, from the person's request");
    std::vector<std::string> order;
    for (const auto& [name, property] : schema["properties"].items()) order.push_back(name);
    const std::vector<std::string> seven{"seconds", "pace", "look", "music", "frame", "cannotDo", "mediaAction"};
    EXPECT_EQ(order, seven);
    EXPECT_EQ(schema["required"], nlohmann::ordered_json(seven));
    EXPECT_EQ(schema["additionalProperties"], false);
    const auto& p = schema["properties"];
    // The maximum told to the model is the same 900 that longer answers are cut to when read, so
    // the two limits have to change together.
    EXPECT_EQ(p["seconds"], (nlohmann::ordered_json{{"type", "integer"},
                                                    {"description", "How long the video should be, in seconds; 0 if they didn't say"},
                                                    {"minimum", 0},
                                                    {"maximum", 900}}));
    EXPECT_EQ(p["pace"]["description"], "Pacing: calm (longer, slower shots), fast (short, punchy shots), or unchanged");
    EXPECT_EQ(p["look"]["description"], "One colour look for every shot, none to take looks off, or unchanged");
    EXPECT_EQ(p["look"]["enum"].size(), 11u);
    EXPECT_EQ(p["look"]["enum"][3], "Golden hour");
    EXPECT_EQ(p["music"]["description"], "Music: off to remove it, add to put a song from their library under it, or unchanged");
    EXPECT_EQ(p["frame"]["description"], "Frame shape: vertical (for phones, Reels, TikTok, Shorts), horizontal, square, or unchanged");
    EXPECT_EQ(p["frame"]["enum"], (nlohmann::ordered_json{"unchanged", "vertical", "horizontal", "square"}));
    EXPECT_EQ(p["cannotDo"], (nlohmann::ordered_json{{"type", "string"},
                                                     {"description", "What they asked for that these settings can't do, in a few plain words; empty if nothing"}}));
    EXPECT_EQ(p["mediaAction"]["description"], "If they name media files: only (use just those), remove (take those out), or unchanged");
    EXPECT_EQ(p["mediaAction"]["enum"], (nlohmann::ordered_json{"unchanged", "only", "remove"}));
}

TEST(LocalBrainTest, TheSubjectShownAndItsMoments) {
    const MediaAsset video = file("walk"), still = file("photo", MediaKind::image), other = file("car");
    Library library{{video, still, other}, {}};
    // "dog" and "dogs" both match the request's "dog", while "grass" doesn't. The times are given
    // out of order, and second 1 appears under both tags.
    library.tags[video.id] = SceneTags{{{"dog", 0.5, {3, 1}}, {"grass", 0.9, {2}}, {"dogs", 0.5, {1}}}};
    library.tags[still.id] = SceneTags{{{"dog", 0.5, {0}}}};
    library.tags[other.id] = SceneTags{{{"car", 0.9, {4}}}};
    StubModel stub(answer());
    const auto got = read("show me the little dog", library, stub.endpoint());
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->shown, (std::vector<Uuid>{video.id, still.id}));
    EXPECT_EQ(got->asked, "little dog");
    // The times 3, 1 and 1 come back sorted and without the repeat, as 1 and 3. The image is shown
    // too but has no entry here, since a still has no moments to choose from.
    EXPECT_EQ(got->moments, (std::map<Uuid, std::vector<double>>{{video.id, {1, 3}}}));

    // A subject that no tag matches leaves the whole recipe at its defaults, so nothing about the
    // boats is passed on as found.
    const auto nothing = read("show me the boats", library, stub.endpoint());
    ASSERT_TRUE(nothing);
    EXPECT_EQ(*nothing, LocalRecipe());
}

TEST(LocalBrainTest, TheEditorsSettingsNameTheModel) {
    testsupport::ScratchEditor scratch;
    EditorModel& editor = scratch.editor;
    Preferences& preferences = scratch.preferences;
    const std::vector<MediaAsset> library{file("Beach")};

    // This form of read takes its endpoint from the editor's preferences. None is set yet, which
    // gives the same sentence as a missing endpoint.
    const auto off = finished(LocalBrain::read("make it calm", library, {}, false, editor));
    ASSERT_FALSE(off);
    EXPECT_EQ(off.error().message, LocalBrain::offSentence);

    StubModel stub(answer({{"pace", "calm"}}));
    preferences.set("localModelURL", stub.endpoint().address.toString().toStdString());
    preferences.set("localModelName", "the-local-one");
    const auto calm = finished(LocalBrain::read("make it calm", library, {}, false, editor));
    ASSERT_TRUE(calm) << calm.error().message;
    EXPECT_EQ(calm->pace, LocalRecipe::Pace::calm);
    // The model's name comes from the preference and not from the stub's endpoint, which would
    // have sent "test-model".
    EXPECT_EQ(stub.request["model"], "the-local-one");

    // The preferences are looked at anew on each read, so the change takes effect at once, and a
    // host that isn't this machine turns the model off again.
    preferences.set("localModelURL", "http://example.com:8080/v1");
    EXPECT_EQ(finished(LocalBrain::read("make it calm", library, {}, false, editor)).error().message,
              LocalBrain::offSentence);
}

TEST(LocalBrainTest, ContentWordsAndTheEndpointsOwnFailures) {
    // Words are put in lower case, and small words, the number and "little" fall away. The three
    // forms of dog stay apart, as only exact repeats could be merged.
    EXPECT_EQ(LocalBrain::contentWords("Show me the LITTLE dog's 2 dogs, dog!"),
              (std::vector<std::string>{"dog's", "dogs", "dog"}));

    StubModel silent("", true);
    const ModelEndpoint endpoint = silent.endpoint();
    const nlohmann::ordered_json messages = nlohmann::ordered_json::array({{{"role", "user"}, {"content", "hi"}}});
    // The call blocks until an answer or the limit of 1 second, so it is made on a worker thread
    // while this one keeps the event loop running.
    auto waited = [&] { return endpoint.chat(messages, nlohmann::ordered_json::object(), 1); };
    std::optional<Result<std::string>> late;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        late.emplace(waited());
        // The flag is raised after the result is stored, so whoever sees it set finds the result
        // complete; the join then makes sure the worker is done with both.
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }, 600000));
    worker.join();
    ASSERT_FALSE(*late);
    // Running out of time is reported as cancelled, a different kind from an answer that arrived
    // but can't be used.
    EXPECT_EQ(late->error().kind, ErrorKind::cancelled);
    EXPECT_EQ(late->error().message, "no answer within 1 seconds");
}

// A server that sends on and on: the exchange stops taking its answer once it passes 4 MiB and
// fails as a malformed answer, without waiting for the end or holding more.
TEST(LocalBrainTest, AnAnswerPastFourMiBEndsTheExchangeAsMalformed) {
    StubModel stub("");
    StubModel::Answer flood;
    // 256 MiB is far more than the 4 MiB taken, so reaching the end of the answer can't be
    // mistaken for stopping early.
    flood.flood = std::size_t(256) << 20;
    stub.answer("/v1/chat/completions", flood);
    const ModelEndpoint endpoint = stub.endpoint();
    std::optional<Result<ModelEndpoint::Exchange>> answered;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        // The limit of 3600 is long enough not to end the exchange by itself, so the kind checked
        // below shows that size and not time did.
        answered.emplace(endpoint.request("chat/completions", nlohmann::ordered_json::object(), 3600));
        done = true;
    });
    EXPECT_TRUE(spinUntil([&] { return done.load(); }, 600000));
    worker.join();
    ASSERT_FALSE(*answered);
    EXPECT_EQ(answered->error().kind, ErrorKind::badInput);
    // The bound is 64 MiB and not 4 because the sender runs ahead of the reader by whatever the
    // sockets buffer on the way.
    EXPECT_LT(stub.flooded, std::size_t(64) << 20) << "the rest of the answer is never asked for";

    Library library{{file("Beach")}, {}};
    // The same flood met through the whole read: the person gets the usual sentence about the
    // seven settings, with no word about size.
    const auto recipe = read("make it calm", library, stub.endpoint());
    ASSERT_FALSE(recipe);
    EXPECT_EQ(recipe.error().message, std::string(LocalBrain::couldNotRead) + "the answer wasn't the seven settings");
}

}  // namespace
}  // namespace lumivane
