/*
 * Sends typed requests through the Local request runner and checks what comes out: log lines,
 * statuses, the note, alerts, recorded Magic runs and the editor's project. A fixture with two
 * talking files stands behind most tests; a test puts sound and clips in its sketch, hands the
 * sketch's project to the editor, then sends. Requests that a rule or reader understands are done
 * without the model, and the rest go to a stub server whose address is a preference. The sketch
 * keeps its own copy of the project, so comparing the editor with it afterwards shows whether
 * anything was edited.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include "assistant/LocalBrain.h"
#include "assistant/LocalCaptions.h"
#include "assistant/LocalPauses.h"
#include "assistant/local/LocalRequest.h"
#include "support/StubModel.h"
#include "support/TimelineSketch.h"

#include "LocalRunFixture.h"

namespace lumivane {
namespace {

using testsupport::LocalRunFixture;
using testsupport::q;
using testsupport::StubModel;
using testsupport::TimelineSketch;

// The model's seven settings, all unchanged but for the changes.
std::string answer(const nlohmann::json& changes = {}) {
    // Each inner pair starts with a string, so the JSON library builds an object from the list,
    // not an array.
    nlohmann::json said{{"seconds", 0},          {"pace", "unchanged"}, {"look", "unchanged"}, {"music", "unchanged"},
                        {"frame", "unchanged"}, {"cannotDo", ""},      {"mediaAction", "unchanged"}};
    // A change replaces the default under the same key, so {"pace": "fast"} gives the full set
    // with only the pace different. The default argument is a null value, which has no items, and
    // leaves all seven as they are.
    for (const auto& [key, value] : changes.items()) said[key] = value;
    return said.dump();
}

// Talk on the timeline (its picture linked to its sound from 0 to 4 s) and Other in the library, both with
// sound the editor has open.
struct Talking : LocalRunFixture {
    // Members are initialised in the order they are declared: the sketch must come before the
    // media put into it, and talk before the clip that uses it. The listening editor is in the
    // base, so it exists already.
    TimelineSketch s;
    // The file is 20 s long, but its clip shows just the first 4 s.
    Uuid talk = listening.talkingMedia(s, "talk", 20);
    Uuid other = listening.talkingMedia(s, "other", 20);
    Uuid talkPicture = s.linked(talk, 0, 4);

    // The address is this session's own preference, so a fixture that doesn't call this has no
    // model to ask. The stub must live until the request has been answered.
    void useStub(const StubModel& stub) {
        session.preferences.set("localModelURL", stub.endpoint().address.toString().toStdString());
    }
};

// Each block takes a fresh fixture, since lines and statuses pile up in it, and sends a request
// that could tempt more than one route.
TEST(LocalRequestTest, RulesClaimTheRequestInTheirOrder) {
    {
        // Pauses before zoom: "Listening" while it waits, no longer busy when the runner's result shows.
        Talking f;
        // The words leave 1.6 s of quiet between them (1.0 to 2.6) and another second before the
        // clip ends at 4 s, so there are pauses to cut.
        f.listening.hears(f.s, f.talk, {{0.5, 1.0}, {2.6, 3.0}});
        f.editor.setProject(f.s.project);
        // The same runner is called directly on the same project and transcripts, so the test pins
        // down the route taken and not the wording of the pause sentence.
        const auto expected = runLocalPausesSync(f.s.project, std::nullopt, editorTranscripts(f.editor, f.listening.store));
        ASSERT_TRUE(expected.plan);
        f.send("cut the dead air and zoom in");
        // The prefix matches the line of any route, so a list of exactly one also shows that the
        // zoom half of the request was not run.
        EXPECT_EQ(f.linesStarting("MAGIC LOCAL"),
                  std::vector<std::string>{"MAGIC LOCAL speech: " + expected.said + " (" +
                                           std::to_string(expected.plan->tasks.size()) + " edits)\n"});
        // An empty entry is the status being cleared, so this is the whole sequence: reading,
        // listening, nothing.
        EXPECT_EQ(f.statuses, (std::vector<std::optional<QString>>{q("Reading your request"), q("Listening"), std::nullopt}));
        EXPECT_EQ(f.busyAtNote, std::vector<bool>{false});
        EXPECT_EQ(f.thinkingLabels, std::vector<QString>{q("Local")});
        EXPECT_EQ(f.thinkingColors, std::vector<QColor>{QColor::fromRgbF(0.95f, 0.95f, 0.95f)});
        EXPECT_NE(f.editor.project(), f.s.project) << "no show could play: the cut is committed";
    }
    {
        // A caption removal never listens.
        Talking f;
        f.editor.setProject(f.s.project);
        f.send("remove the captions");
        EXPECT_EQ(f.linesStarting("MAGIC LOCAL"),
                  std::vector<std::string>{"MAGIC LOCAL captions: There are no captions to remove. (0 edits)\n"});
        EXPECT_FALSE(f.statusSeen("Listening"));
        // A limit is recorded for each wait on the recognizer, so an empty list means no wait was
        // begun.
        EXPECT_TRUE(f.listening.limits.empty());
    }
    {
        // Zoom with nothing to zoom: the runner's refusal is the note.
        Talking f;
        f.editor.setProject(f.s.project);
        // The only clips end at 4 s and nothing is selected, so at 10 s zoom has no clip to fall
        // back on.
        f.editor.playhead = 10;
        // The tests that count fades all set this before sending.
        f.thinking = true;
        f.send("zoom in");
        EXPECT_EQ(f.linesStarting("MAGIC LOCAL"),
                  std::vector<std::string>{
                      "MAGIC LOCAL zoom: Select a clip, or put the playhead on one, to zoom. (0 edits)\n"});
        ASSERT_TRUE(f.note());
        EXPECT_EQ(f.note()->text, q("Select a clip, or put the playhead on one, to zoom."));
        EXPECT_FALSE(f.note()->changed);
        EXPECT_FALSE(f.note()->agent);
        EXPECT_EQ(f.note()->detail, q("On this computer"));
        EXPECT_EQ(f.fades, 1) << "the overlay leaves";
        EXPECT_EQ(f.editor.project(), f.s.project);
        EXPECT_FALSE(f.state.busy());
    }
    {
        // Clips and a title together: the combined route, before the add and title routes.
        Talking f;
        f.editor.setProject(f.s.project);
        f.send("add another clip and a title at the end");
        const auto combined = f.linesStarting("MAGIC LOCAL combined ");
        ASSERT_EQ(combined.size(), 1u);
        // Only the start and the end are compared: the parts show which route ran and in what
        // order, and the sentence between them is left to that route's own wording.
        EXPECT_TRUE(combined[0].starts_with(
            "MAGIC LOCAL combined [Lumivane.LocalCombined.Part.add, Lumivane.LocalCombined.Part.title]: Added "))
            << combined[0];
        EXPECT_TRUE(combined[0].ends_with(" edits)\n")) << combined[0];
        EXPECT_NE(f.editor.project(), f.s.project);
    }
}

// Both ways of naming the selection must narrow the cut to it, and a request that names no clips
// must still cut everywhere, even though a clip is selected.
TEST(LocalRequestTest, APauseRequestCutsTheClipsItNames) {
    const struct {
        const char* request;
        bool onlySelected;
    } cases[] = {
        {"cut the dead air from the selected clips", true},
        {"cut the dead air from @selected", true},
        {"cut the dead air", false},
    };
    for (const auto& c : cases) {
        Talking f;
        // Other's clip follows Talk's directly, from 4 to 8 s. Both files are heard with the same
        // pauses, so cutting one clip or both gives different totals.
        const Uuid otherPicture = f.s.linked(f.other, 4, 4);
        f.listening.hears(f.s, f.talk, {{0.5, 1.0}, {2.6, 3.0}});
        f.listening.hears(f.s, f.other, {{0.5, 1.0}, {2.6, 3.0}});
        f.editor.setProject(f.s.project);
        f.editor.select({otherPicture});
        const auto lookup = editorTranscripts(f.editor, f.listening.store);
        // No set means every clip; a set limits the cut to the clips in it.
        const auto expected = runLocalPausesSync(
            f.s.project, c.onlySelected ? std::optional<UuidSet>(UuidSet{otherPicture}) : std::nullopt, lookup);
        const auto everything = runLocalPausesSync(f.s.project, std::nullopt, lookup);
        f.send(c.request);
        const auto lines = f.linesStarting("MAGIC LOCAL speech: ");
        ASSERT_EQ(lines.size(), 1u) << c.request;
        EXPECT_TRUE(lines[0].starts_with("MAGIC LOCAL speech: " + expected.said)) << c.request << ": " << lines[0];
        if (c.onlySelected) {
            // Guards the check above: if both scopes gave the same sentence, a request that
            // ignored the selection would pass as well.
            EXPECT_NE(expected.said, everything.said);
        }
    }
}

TEST(LocalRequestTest, WithoutTheSwitchNothingIsWritten) {
    // The argument list holds the program's name and no switch. The request is still handled, as
    // the note shows; only the log stays empty.
    LocalRunFixture f({"lumivane"});
    f.send("zoom in");
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(f.note());
}

TEST(LocalRequestTest, AStopWhileListeningEndsTheRunSilently) {
    Talking f;
    // Holding the recognizer keeps the transcript from arriving, so the run stays in its wait
    // until the test ends it.
    f.listening.recognizer->setHold(true);
    f.editor.setProject(f.s.project);
    f.requests->start(q("cut the dead air"), f.editor);
    // The first recorded limit is the sign that the run has got as far as waiting. Stopping any
    // sooner would test a different moment.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !f.listening.limits.empty(); }));
    EXPECT_EQ(f.state.status(), q("Listening"));

    // The person presses esc: the stop raises the run counter and clears the status itself.
    ++f.generation;
    f.state.setBusy(false);
    f.state.setStatus(std::nullopt);
    // Lets the held wait run out. The run wakes to find the counter higher than when it began, and
    // must wind down without a line, a note or an edit.
    f.listening.passLimit(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return f.requests->running() == 0; }));
    EXPECT_TRUE(f.lines.empty());
    EXPECT_FALSE(f.note());
    EXPECT_EQ(f.editor.project(), f.s.project);
    EXPECT_EQ(f.listening.limits.size(), 1u) << "no further waits";

    // A request is dropped while Magic is busy, so this one getting through shows that the stopped
    // run left nothing behind that blocks the next.
    f.send("zoom in");
    EXPECT_EQ(f.linesStarting("MAGIC LOCAL zoom: ").size(), 1u) << "the next request runs";
}

TEST(LocalRequestTest, StartDropsRequestsWhileMagicWorksAndSendsEmptyOnesToTheMagicRun) {
    {
        LocalRunFixture f;
        f.state.setBusy(true);
        f.requests->start(q("zoom in"), f.editor);
        // Busy is cleared before the second try, so that the playing show alone has to cause that
        // drop.
        f.state.setBusy(false);
        f.showPlaying = true;
        f.requests->start(q("zoom in"), f.editor);
        EXPECT_EQ(f.requests->running(), 0u);
        EXPECT_TRUE(f.thinkingLabels.empty());
        EXPECT_TRUE(f.statuses.empty());
    }
    {
        // Nothing asked: the Magic run of the unchanged recipe, without the busy check or a status.
        LocalRunFixture f;
        // The same flag made the request above vanish; an empty request has to get through in
        // spite of it.
        f.state.setBusy(true);
        f.requests->start(q(""), f.editor);
        ASSERT_EQ(f.magicRuns.size(), 1u);
        EXPECT_EQ(f.magicRuns[0].recipe, LocalRecipe::unchanged());
        EXPECT_TRUE(f.statuses.empty());
        EXPECT_EQ(f.requests->running(), 0u);
        // 11.6 s shows as 12s in the note: the time is rounded, not cut off.
        f.clock.advance(11.6);
        // The fixture records a Magic run instead of doing it, so the test plays its end by
        // calling the completion with a sentence and whether the project changed.
        f.magicRuns[0].completion(q("Made a 30-second video."), true);
        ASSERT_TRUE(f.note());
        EXPECT_EQ(f.note()->text, q("Made a 30-second video."));
        EXPECT_TRUE(f.note()->changed);
        EXPECT_EQ(f.note()->detail, q("On this computer \u00B7 12s"));
    }
}

// There are two refusals. A reply with every setting unchanged and no reason gets the general
// answer and is logged as "that"; a reply with a reason has that reason quoted in both the note
// and the line.
TEST(LocalRequestTest, TheModelPathRefusesWhatItCannotDo) {
    const struct {
        const char* request;
        std::string reply;
        const char* note;
        std::string said;
    } cases[] = {
        {"what do you think?", answer(),
         "Local only edits your video, so it left it as it was. To ask a question, use Claude or ChatGPT.",
         "MAGIC LOCAL said: (nothing done) that\n"},
        {"can you add a logo?", answer({{"cannotDo", "add a logo"}}),
         "Local can't do add a logo. It can change the length, the pace, the look, the music, the frame shape "
         "(vertical, square), and which files to use or take out, by name. For anything that needs understanding "
         "what's in your shots, use Claude or ChatGPT.",
         "MAGIC LOCAL said: (nothing done) add a logo\n"},
    };
    for (const auto& c : cases) {
        Talking f;
        StubModel stub(c.reply);
        f.useStub(stub);
        f.editor.setProject(f.s.project);
        f.thinking = true;
        f.send(c.request);
        ASSERT_TRUE(f.note()) << c.request;
        EXPECT_EQ(f.note()->text.toStdString(), c.note);
        EXPECT_FALSE(f.note()->changed);
        EXPECT_EQ(f.note()->detail, q("On this computer"));
        EXPECT_EQ(f.linesStarting("MAGIC LOCAL said: "), std::vector<std::string>{c.said});
        EXPECT_EQ(f.fades, 1);
        EXPECT_TRUE(f.magicRuns.empty());
        EXPECT_EQ(f.editor.project(), f.s.project);
        EXPECT_FALSE(f.state.busy());
        EXPECT_FALSE(f.state.status());
    }
    Talking f;
    StubModel stub(answer());
    f.useStub(stub);
    f.send("what do you think?");
    // The prefix includes the opening quote, which picks out the line that repeats the request and
    // what was read from it, not the "said" line.
    EXPECT_EQ(f.linesStarting("MAGIC LOCAL \""), std::vector<std::string>{"MAGIC LOCAL \"what do you think?\" -> no settings\n"});
}

TEST(LocalRequestTest, AModelFailureShowsTheAlertAndChangesNothing) {
    Talking f;
    StubModel stub(answer());
    // Replaces the reply for this one path with a status and a body.
    stub.answer("/v1/chat/completions", {500, "secret server text"});
    f.useStub(stub);
    f.editor.setProject(f.s.project);
    f.thinking = true;
    f.send("make it feel warmer");
    ASSERT_EQ(f.session.dialogs->alerts.size(), 1u);
    EXPECT_EQ(f.session.dialogs->alerts[0].messageText, "Local couldn't read that");
    // The whole text is compared, so it holds the status number and none of the server's body.
    EXPECT_EQ(f.session.dialogs->alerts[0].informativeText,
              std::string(LocalBrain::couldNotRead) + "the server answered 500");
    EXPECT_EQ(f.fades, 1);
    EXPECT_FALSE(f.state.busy());
    EXPECT_FALSE(f.state.status());
    EXPECT_EQ(f.editor.project(), f.s.project);
    EXPECT_FALSE(f.note());
}

TEST(LocalRequestTest, WithoutAModelTheReadersStillEditAndTheRestIsAnsweredWithWhy) {
    // A reader's request needs no model: the title lands.
    {
        Talking f;
        f.editor.setProject(f.s.project);
        // No stub is in use, so there is no model address at all when this is sent.
        f.send("add a title \"Hello\"");
        const Project& now = f.editor.project();
        EXPECT_TRUE(now.clips.find([](const Clip& c) { return c.kind == ClipKind::text && c.text.string == "Hello"; }))
            << "the title is on the timeline";
        ASSERT_TRUE(f.note());
        EXPECT_TRUE(f.note()->changed);
        EXPECT_TRUE(f.session.dialogs->alerts.empty());
    }
    // What no reader takes is answered with the sentence that says why the model can't be asked, as a note.
    StubModel notReady(answer());
    // Only the model list answers 503. That is enough for the model to count as not ready, though
    // its chat path would still reply.
    notReady.answer("/v1/models", {503, R"({"error":"loading"})"});
    QTcpServer gone;
    // With no port given, the system picks a free one. Closing the server again leaves an address
    // on this computer where nothing listens, and the port has to be read before that, because a
    // closed server reports 0.
    gone.listen(QHostAddress::LocalHost);
    const QString closed = QString("http://127.0.0.1:%1/v1").arg(gone.serverPort());
    gone.close();
    // No address and an address on another machine get the same sentence, as if the model were
    // off. The other two are on this computer and differ in whether anything answers.
    const struct {
        QString url;
        std::string_view sentence;
    } cases[] = {
        {{}, LocalBrain::offSentence},
        {"http://192.0.2.1:9/v1", LocalBrain::offSentence},
        {closed, LocalBrain::unreachableSentence},
        {notReady.endpoint().address.toString(), LocalBrain::notReadySentence},
    };
    for (const auto& c : cases) {
        Talking f;
        // The empty case leaves the preference unset instead of storing an empty string.
        if (!c.url.isEmpty()) f.session.preferences.set("localModelURL", c.url.toStdString());
        f.editor.setProject(f.s.project);
        f.thinking = true;
        f.send("make it feel warmer");
        ASSERT_TRUE(f.note()) << c.url.toStdString();
        EXPECT_EQ(f.note()->text.toStdString(), c.sentence);
        EXPECT_FALSE(f.note()->changed);
        EXPECT_FALSE(f.note()->agent);
        EXPECT_EQ(f.note()->detail, q("On this computer"));
        EXPECT_TRUE(f.session.dialogs->alerts.empty()) << "no alert: nothing went wrong";
        EXPECT_EQ(f.linesStarting("MAGIC LOCAL said: "),
                  std::vector<std::string>{"MAGIC LOCAL said: (nothing done) " + std::string(c.sentence) + "\n"});
        EXPECT_EQ(f.fades, 1);
        EXPECT_TRUE(f.magicRuns.empty());
        EXPECT_EQ(f.editor.project(), f.s.project);
        EXPECT_FALSE(f.state.busy());
        EXPECT_FALSE(f.state.status());
    }
}

// The clips as the person sees them on the timeline: kind, place, speed and media name, in that order.
using LaidOut = std::vector<std::tuple<ClipKind, double, double, double, std::string>>;
// Ids are left out because each fixture makes its own, so two runs could never match on them. A
// clip whose media isn't found gets an empty name.
LaidOut laidOut(const Project& project) {
    LaidOut clips;
    for (const Clip& c : project.clips) {
        const MediaAsset* media = asset(project, c.assetID);
        clips.emplace_back(c.kind, c.start, c.duration, c.speed, media ? media->name : std::string());
    }
    // Sorted so that two projects match whatever order their clips are stored in; ties on kind go
    // to the earlier start.
    std::sort(clips.begin(), clips.end());
    return clips;
}

// Each request runs twice on identical projects, with a model and without, and both runs must
// leave the same timeline and the same sentence.
TEST(LocalRequestTest, WithoutAModelWhatIsAimedAtTheSelectionOrTheRangeIsDoneAsWithOne) {
    struct Case {
        const char* request;
        bool selectTalk;                       // Talk's picture selected
        std::optional<std::pair<double, double>> range;  // the in/out range
        const char* said;
        std::function<bool(const Talking&, const Project&)> done;  // none: the project stays as it was
    };
    // Gives the first match, or null once the clip is gone. The pointer is into the project passed
    // in. Talk has one clip of each kind, which is why the kind is needed.
    const auto clipOf = [](const Project& p, const Uuid& media, ClipKind kind) {
        return p.clips.find([&](const Clip& c) { return c.assetID == media && c.kind == kind; });
    };
    const std::vector<Case> cases{
        {"speed up the selection", true, std::nullopt, "Set the 1 selected clip to 300% speed.",
         [&](const Talking& f, const Project& p) {
             // Only the picture is selected, but its linked sound must speed up with it to 3,
             // which is the 300% in the sentence. Other was not selected and stays at 1.
             const Clip* picture = clipOf(p, f.talk, ClipKind::video);
             const Clip* sound = clipOf(p, f.talk, ClipKind::audio);
             const Clip* other = clipOf(p, f.other, ClipKind::video);
             return picture && sound && other && picture->speed == 3 && sound->speed == 3 && other->speed == 1;
         }},
        {"take out the selected clip", true, std::nullopt, "Took out the 1 selected clip and closed the gap.",
         [&](const Talking& f, const Project& p) {
             // Other starts at 4 s, so finding it at 0 shows that the gap was closed.
             const Clip* other = clipOf(p, f.other, ClipKind::video);
             return !clipOf(p, f.talk, ClipKind::video) && !clipOf(p, f.talk, ClipKind::audio) && other &&
                    other->start == 0;
         }},
        {"keep just the range", false, std::pair(1.0, 3.0), "Kept just 1.0s to 3.0s and took out the rest.",
         [&](const Talking& f, const Project& p) {
             // Of the 8 s edit only 1 to 3 s is kept, which lies wholly in Talk's clip: 2 s remain
             // and Other's clip is gone.
             const Clip* picture = clipOf(p, f.talk, ClipKind::video);
             return picture && std::abs(duration(p) - 2) < 1e-9 && !clipOf(p, f.other, ClipKind::video);
         }},
        // A clip selected, but the request aims at nothing: why Local can't read it.
        {"make it feel warmer", true, std::nullopt, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        LaidOut withModel;
        std::string saidWithModel;
        // The run with a model must come first, because it fills in what the second run is
        // compared with.
        for (const bool model : {true, false}) {
            Talking f;
            f.s.linked(f.other, 4, 4);
            if (c.range) {
                f.s.project.inPoint = c.range->first;
                f.s.project.outPoint = c.range->second;
            }
            StubModel stub(answer());
            // The stub is up in both runs; only the preference tells them apart.
            if (model) f.useStub(stub);
            f.editor.setProject(f.s.project);
            if (c.selectTalk) f.editor.setSelection({f.talkPicture});
            f.thinking = true;
            f.send(c.request);
            const std::string what = std::string(c.request) + (model ? " (with a model)" : " (without one)");
            ASSERT_TRUE(f.note()) << what;
            EXPECT_TRUE(f.session.dialogs->alerts.empty()) << what;
            EXPECT_FALSE(f.state.busy()) << what;
            EXPECT_FALSE(f.state.status()) << what;
            if (!c.done) {
                if (!model) {
                    EXPECT_EQ(f.note()->text.toStdString(), LocalBrain::offSentence) << what;
                    EXPECT_EQ(f.linesStarting("MAGIC LOCAL said: "),
                              std::vector<std::string>{"MAGIC LOCAL said: (nothing done) " +
                                                       std::string(LocalBrain::offSentence) + "\n"});
                }
                EXPECT_FALSE(f.note()->changed) << what;
                EXPECT_EQ(f.editor.project(), f.s.project) << what;
                // The rest must be skipped for this case: it has no check to call and its sentence
                // is a null pointer, which can't be compared with a string.
                continue;
            }
            EXPECT_EQ(f.note()->text.toStdString(), c.said) << what;
            EXPECT_TRUE(f.note()->changed) << what;
            EXPECT_TRUE(c.done(f, f.editor.project())) << what;
            // Expected in both runs, so these requests take the pointed route even when a model
            // could be asked.
            EXPECT_EQ(f.linesStarting("MAGIC LOCAL pointed: ").size(), 1u) << what;
            if (model) {
                withModel = laidOut(f.editor.project());
                saidWithModel = f.note()->text.toStdString();
            } else {
                EXPECT_EQ(laidOut(f.editor.project()), withModel) << what;
                EXPECT_EQ(f.note()->text.toStdString(), saidWithModel) << what;
            }
        }
    }
}

TEST(LocalRequestTest, ARecipeThatChangesSomethingGoesToTheMagicRun) {
    Talking f;
    StubModel stub(answer({{"pace", "fast"}}));
    f.useStub(stub);
    f.editor.setProject(f.s.project);
    // The request asks for two things: the model's reply carries the pace, and the captions wait
    // until the Magic run has ended.
    f.send("make a new fast video with captions");
    ASSERT_EQ(f.magicRuns.size(), 1u);
    EXPECT_EQ(f.magicRuns[0].recipe.pace, LocalRecipe::Pace::fast);
    EXPECT_TRUE(f.magicRuns[0].recipe.onlyAsked);
    // Checked before the completion is called, while the recorded run is still open.
    EXPECT_FALSE(f.state.busy()) << "the Magic run marks itself busy";
    EXPECT_FALSE(f.note());

    // It changed the project and the request asked for captions: "Listening", then the caption sentence.
    f.listening.hears(f.s, f.talk, testsupport::ListeningEditor::phrases(2));
    f.clock.advance(3);
    // Passing true says the project changed, which lets the captions go ahead. They need
    // listening, so the note comes some time after this call returns, and the test has to spin for
    // it.
    f.magicRuns[0].completion(q("Made it faster."), true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return f.note().has_value(); }));
    EXPECT_TRUE(f.statusSeen("Listening"));
    EXPECT_FALSE(f.state.status());
    // The caption sentence is added after the Magic run's own, in a single note. The two phrases
    // heard become the 2 captions.
    EXPECT_EQ(f.note()->text.toStdString(), "Made it faster. Captioned what's said: 2 captions.");
    EXPECT_EQ(f.note()->detail, q("On this computer \u00B7 3s"));
    EXPECT_EQ(f.linesStarting("MAGIC LOCAL captions "), std::vector<std::string>{"MAGIC LOCAL captions 2\n"});
}

}  // namespace
}  // namespace lumivane
