#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assistant/ListeningEditor.h"
#include "assistant/MagicState.h"
#include "assistant/local/LocalRequest.h"
#include "assistant/session/MagicShowSeam.h"
#include "support/EventLoop.h"
#include "support/ManualClock.h"

#include "SessionTestSupport.h"

namespace lumivane::testsupport {

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A Local runner on an editor whose dialogs the test answers, with the session whose note the person
// sees, a transcript store of the test's own, a clock that moves only by hand, the log lines kept, and
// the show's side played by recorders: the thinking overlay (up while `thinking`), the ghosts, the pause,
// the show (`play`; none: no show can play) and the Magic run (recorded, its completion for the test to
// call).
struct LocalRunFixture {
    SessionFixture session;
    EditorModel& editor = *session.editor;
    MagicState& state = session.magic;
    ListeningEditor listening{editor};
    ManualClock clock;
    std::vector<std::string> lines;

    int generation = 0;
    bool showPlaying = false;
    bool thinking = false;
    std::vector<QString> thinkingLabels;
    std::vector<QColor> thinkingColors;
    int fades = 0;
    int handOvers = 0;
    std::vector<MagicPlan> framed;
    std::vector<Project> ghosts;
    double ghostWait = 0.7;
    std::function<bool(EditorModel&, const MagicPlan&, std::function<void()>)> play;
    struct MagicRun {
        LocalRecipe recipe;
        std::function<void(const QString&, bool)> completion;
    };
    std::vector<MagicRun> magicRuns;
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::function<void(bool)>> heldPauses;  // pauses the test ends (holdPauses)
    bool holdPauses = false;
    // Every status set, and whether Magic was busy at each note.
    std::vector<std::optional<QString>> statuses;
    std::vector<bool> busyAtNote;
    std::unique_ptr<LocalRequests> requests;

    explicit LocalRunFixture(std::vector<std::string> arguments = {"lumivane", "--magic-local"})
        : session(arguments, MagicShowSeam{}) {
        QObject::connect(&state, &MagicState::statusChanged, [this] { statuses.push_back(state.status()); });
        QObject::connect(session.session.get(), &MagicAgent::noteChanged, [this] {
            if (session.session->note()) busyAtNote.push_back(state.busy());
        });
        LocalRunSetup setup;
        setup.state = &state;
        setup.session = session.session.get();
        setup.show = seam();
        setup.transcripts = &listening.store;
        setup.log.arguments = arguments;
        setup.log.writer = [this](const std::string& line) { lines.push_back(line); };
        setup.clock = clock.clock();
        setup.sleep = [this](std::chrono::milliseconds delay, std::function<void(bool)> done) {
            pauses.push_back(delay);
            if (holdPauses)
                heldPauses.push_back(std::move(done));
            else
                done(true);
        };
        requests = std::make_unique<LocalRequests>(std::move(setup));
    }

    MagicShowSeam seam() {
        MagicShowSeam s;
        s.showPlaying = [this] { return showPlaying; };
        s.play = [this](EditorModel& e, const MagicPlan& plan, std::function<void()> done) {
            return play && play(e, plan, std::move(done));
        };
        s.framePlan = [this](EditorModel&, const MagicPlan& plan) { framed.push_back(plan); };
        s.beginThinking = [this](EditorModel&, const QString& label, const QColor& color) {
            thinkingLabels.push_back(label);
            thinkingColors.push_back(color);
        };
        s.thinkingShown = [this] { return thinking; };
        s.handOverThinking = [this] {
            ++handOvers;
            thinking = false;
        };
        s.fadeOutThinking = [this] {
            ++fades;
            thinking = false;
        };
        s.startMagicRun = [this](EditorModel&, const LocalRecipe& recipe, std::function<void(const QString&, bool)> done) {
            magicRuns.push_back({recipe, std::move(done)});
        };
        s.runGeneration = [this] { return generation; };
        s.showGhosts = [this](const Project& finalProject) { ghosts.push_back(finalProject); };
        s.ghostWait = [this] { return ghostWait; };
        return s;
    }

    // The show as it plays with "Show Magic at work" off: the plan applied at once, then its completion.
    void playAtOnce() {
        play = [](EditorModel& e, const MagicPlan& plan, std::function<void()> done) {
            e.commitMagicTasks(plan);
            done();
            return true;
        };
    }

    // Sends the request and lets its run end.
    void send(const char* request) {
        requests->start(q(request), editor);
        EXPECT_TRUE(spinUntil([&] { return requests->running() == 0; })) << request;
    }
    // The log lines that begin with the prefix.
    std::vector<std::string> linesStarting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.starts_with(prefix)) found.push_back(line);
        return found;
    }
    bool statusSeen(const char* status) const {
        return std::find(statuses.begin(), statuses.end(), std::optional<QString>(q(status))) != statuses.end();
    }
    const std::optional<MagicAgent::Note>& note() const { return session.session->note(); }
};

}  // namespace lumivane::testsupport
