#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assistant/LocalCombined.h"
#include "assistant/LocalPointedOutcome.h"
#include "assistant/LocalRecipe.h"
#include "assistant/MagicPointers.h"
#include "assistant/local/LocalNote.h"
#include "assistant/session/MagicShowSeam.h"
#include "model/MediaAsset.h"
#include "model/ProjectQueries.h"
#include "platform/audio/HostClock.h"
#include "platform/dispatch/MainTask.h"

namespace lumivane {

class EditorModel;
class MagicAgent;
class MagicState;
class Transcripts;

// What one Local request carries from the moment it was sent.
struct LocalRunInputs {
    QString text;                  // the request in plain words (every mention written out)
    QString prompt;                // the request with marker mentions as times, other mentions in place
    MagicPointers pointers;        // where the person was when sending; its picks stand in `prompt`
    int generation = 0;            // the show's run counter then; a stop raises it
    std::vector<MediaAsset> library;  // the library then
    std::set<Uuid> mentionedMedia;    // the @media mentions
};

// Which reader claims a request: the first of the rule tests, in this order, else the language model.
enum class LocalRoute { pauses, zoom, combined, captions, add, title, ramp, model };
struct LocalRouteChoice {
    LocalRoute route = LocalRoute::model;
    std::vector<LocalCombined::Part> parts;  // for `combined`: two or more
};
// The rule tests on the request's plain words and the project. Pure.
LocalRouteChoice localRoute(const QString& text, const Project& project);

// What the Local runs stand on; each empty member is the program's own.
struct LocalRunSetup {
    MagicState* state = nullptr;        // MagicState::shared()
    MagicAgent* session = nullptr;      // MagicAgent::shared(), whose note the person sees
    std::optional<MagicShowSeam> show;  // MagicAgent::programShow(), read when used
    Transcripts* transcripts = nullptr; // Transcripts::shared()
    LocalLog log;                       // the process's arguments, standard error
    HostClock clock;                    // the seconds a note reports
    // The pause before the show takes over from the thinking overlay. None: a main-loop timer.
    std::function<void(std::chrono::milliseconds delay, std::function<void(bool)> done)> sleep;
};

// The Local tab's requests ("On this computer"): each is carried out on this computer without an outside
// agent. start() prepares the inputs, marks Magic busy with "Reading your request", raises the thinking
// overlay and runs run() as a task on the main thread. The run tries the rule readers in a fixed order
// (pauses in speech, zoom, several parts together, captions, adding clips, a title, a speed ramp), the
// first that claims the request plans it; otherwise the language model reads it into a recipe, which is
// completed from the request's words and then aimed at what the request points to, handed to the Magic
// run, or refused with a note saying what Local can do. With no model to ask, the recipe is completed
// from the request's words alone and aimed all the same; what that doesn't take gets a note with the
// sentence that says why. A model that fails to answer gets the alert "Local couldn't read that".
//
// A result is played as the show, committed as one undo step when no show can play, or shown as the
// session's note; its seconds and "On this computer" are the note's detail. Stopping Magic raises the
// show's run counter: the run compares it after every wait and ends silently once it changed.
//
// Diagnostics under "--magic-local" (and the note line under "--magic"): "MAGIC LOCAL …" and
// "MAGIC LEVELS " lines, one write each.
//
// Thread contract: main thread only. The runs' tasks end with this object.
class LocalRequests : public QObject {
public:
    using Outcome = LocalPointed::Outcome;

    // The program's runner, made on first use.
    static LocalRequests& shared();

    explicit LocalRequests(LocalRunSetup setup = {}, QObject* parent = nullptr);
    ~LocalRequests() override;

    // Starts a request: with no words at all the Magic run of the unchanged recipe at once; otherwise,
    // unless Magic is busy or a show plays (then the request is dropped), the run. `picks`: the mentions
    // picked into the request from the completion list, each standing for what it was picked for; when
    // the item of one is gone, the note says so and nothing is done.
    void start(const QString& request, EditorModel& editor, std::vector<MagicMention::Picked> picks = {});
    // The run of one request (see above).
    MainTask<void> run(LocalRunInputs inputs, QPointer<EditorModel> editor);

    // Shows an outcome: a note without a plan with tasks; else, with the thinking overlay up, the plan's
    // outcome framed, its ghosts flown and a pause, then the show, or one undo step when no show plays.
    // `pointed`: the outcome of the pointed planner, whose show's note logs no titles.
    MainTask<void> present(Outcome outcome, QPointer<EditorModel> editor, int generation, bool pointed);
    // The pause before the show: the ghosts' remaining time and 0.35 s, within 0.8 … 2.0 s.
    static double ghostPause(double ghostWait);

    // The completions of a show, a Magic run asked for words, and the Magic run of an empty request.
    void finishShow(const QString& said, EditorModel* editor, double started);
    MainTask<void> finishMagicRun(QString text, bool changed, bool captions, QPointer<EditorModel> editor,
                                  double started);
    void finishBlankRun(const QString& text, bool changed, EditorModel& editor, double started);

    // The note "Local can't do …" or, for a question with nothing it can't do, the one that points to
    // the outside agents.
    static QString refusal(const std::string& cannotDo, const QString& text);

    const LocalLog& log() const { return setup_.log; }
    // Runs and completions under way (a run, the caption step of a finished Magic run).
    std::size_t running() const { return tasks_.running(); }

private:
    MagicState& state() const;
    MagicAgent& session() const;
    const MagicShowSeam& show() const;
    Transcripts& transcripts() const;
    int generation() const;
    bool stopped(const QPointer<EditorModel>& editor, int generation) const;
    void fadeOutThinking() const;
    void note(const QString& text) const;
    void logOutcome(const std::string& prefix, const Outcome& outcome) const;
    MainTask<void> awaitSleep(double seconds);
    MainTask<void> listen(QPointer<EditorModel> editor, UuidSet clips, int generation);

    LocalRunSetup setup_;
    MainTaskScope tasks_;
};

// The entry of the Local tab's send action and of the scripted Local run: LocalRequests::shared().start.
void startLocalRequest(const QString& request, EditorModel& editor, std::vector<MagicMention::Picked> picks = {});

}  // namespace lumivane
