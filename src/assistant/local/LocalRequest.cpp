/*
 * Takes a request for the on-computer assistant from its words to an edit or a note. start gathers
 * what the request points at, settles the cases that need no reading and hands the rest to the
 * coroutine run. There localRoute tries the keyword rules; a rule's outcome is presented directly,
 * and only a request that no rule claims goes to the language model and completeLocalRecipe. The
 * editor or the run can change during a wait, so the inputs carry a generation number, and stopped
 * is checked after a wait before the editor is used again.
 */
#include "assistant/local/LocalRequest.h"

#include <QColor>

#include <algorithm>

#include "analysis/Transcripts.h"
#include "assistant/LocalAdd.h"
#include "assistant/LocalBrain.h"
#include "assistant/LocalCaptions.h"
#include "assistant/LocalPauses.h"
#include "assistant/LocalPointed.h"
#include "assistant/LocalRamp.h"
#include "assistant/LocalTitle.h"
#include "assistant/LocalWords.h"
#include "assistant/LocalZoom.h"
#include "assistant/MagicMention.h"
#include "assistant/MagicState.h"
#include "assistant/local/LocalCompletion.h"
#include "assistant/session/MagicAgent.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/LumivaneAlert.h"

namespace lumivane {

namespace {

const QString readingStatus = QStringLiteral("Reading your request");
const QString listeningStatus = QStringLiteral("Listening");

// "[Lumivane.LocalCombined.Part.add, Lumivane.LocalCombined.Part.title]".
std::string partList(const std::vector<LocalCombined::Part>& parts) {
    std::string list = "[";
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const char* name = parts[k] == LocalCombined::Part::add     ? "add"
                           : parts[k] == LocalCombined::Part::title ? "title"
                                                                    : "captions";
        list += std::string(k ? ", " : "") + "Lumivane.LocalCombined.Part." + name;
    }
    return list + "]";
}

// "@Intro·3 isn't in the library any more, so nothing was changed."
std::string goneReply(const MagicMention::Picked& gone) {
    // Media belong to the library; every other kind is reported as gone from the edit.
    const char* where = gone.mention.kind == MagicMention::Kind::media ? " isn't in the library" : " isn't in the edit";
    return gone.written.toStdString() + where + " any more, so nothing was changed.";
}

bool hasPictures(const Project& project) {
    return project.clips.find([](const Clip& c) { return c.kind == ClipKind::video || c.kind == ClipKind::image; });
}

}  // namespace

LocalRouteChoice localRoute(const QString& text, const Project& project) {
    // The order settles requests that several rules would claim: the first match wins. Combined
    // needs at least two parts, so a request with a title part alone falls through to the single
    // rules below it.
    if (isLocalPausesRequest(text)) return {LocalRoute::pauses, {}};
    if (isLocalZoomRequest(text)) return {LocalRoute::zoom, {}};
    if (std::vector<LocalCombined::Part> parts = localCombinedParts(text, project); parts.size() >= 2)
        return {LocalRoute::combined, std::move(parts)};
    if (isLocalCaptionsRequest(text, project)) return {LocalRoute::captions, {}};
    if (isLocalAddRequest(text, project)) return {LocalRoute::add, {}};
    if (isLocalTitleRequest(text, project)) return {LocalRoute::title, {}};
    if (isLocalRampRequest(text)) return {LocalRoute::ramp, {}};
    return {};
}

LocalRequests& LocalRequests::shared() {
    static auto* instance = new LocalRequests;  // lives as long as the program
    return *instance;
}

LocalRequests::LocalRequests(LocalRunSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {}

LocalRequests::~LocalRequests() = default;

// What the setup leaves out comes from the shared instance, looked up at each call rather than
// kept.
MagicState& LocalRequests::state() const { return setup_.state ? *setup_.state : MagicState::shared(); }
MagicAgent& LocalRequests::session() const { return setup_.session ? *setup_.session : MagicAgent::shared(); }
const MagicShowSeam& LocalRequests::show() const { return setup_.show ? *setup_.show : MagicAgent::programShow(); }
Transcripts& LocalRequests::transcripts() const {
    return setup_.transcripts ? *setup_.transcripts : Transcripts::shared();
}

// Without the hook every generation is 0, so stopped then depends on the editor alone.
int LocalRequests::generation() const { return show().runGeneration ? show().runGeneration() : 0; }

// The QPointer turns null when the editor is destroyed. A generation other than the one noted at
// the start means that the run is no longer the current one.
bool LocalRequests::stopped(const QPointer<EditorModel>& editor, int runGeneration) const {
    return !editor || generation() != runGeneration;
}

// Each hook may be unset, so both are tested before use, and the fade is asked for only while the
// thinking display is shown.
void LocalRequests::fadeOutThinking() const {
    if (show().thinkingShown && show().thinkingShown() && show().fadeOutThinking) show().fadeOutThinking();
}

// Passes false for "changed", so it fits only runs that left the edit as it was.
void LocalRequests::note(const QString& text) const {
    session().setNote(MagicAgent::makeNote(std::nullopt, text, false, QString::fromUtf8(localDetail)));
}

void LocalRequests::logOutcome(const std::string& prefix, const Outcome& outcome) const {
    if (!log().given("--magic-local")) return;
    // An outcome without a plan, one that only has something to say, is logged with 0 edits.
    const std::size_t n = outcome.plan ? outcome.plan->tasks.size() : 0;
    log().write(prefix + outcome.said + " (" + std::to_string(n) + " edits)\n");
}

QString LocalRequests::refusal(const std::string& cannotDo, const QString& text) {
    // A question mark decides only when the list is empty. With cannotDo "color", "Can you color
    // it?" gets the second answer, which names color; an empty list without "?" reads "Local can't
    // do that."
    if (cannotDo.empty() && text.contains(QLatin1Char('?')))
        return QStringLiteral(
            "Local only edits your video, so it left it as it was. To ask a question, use Claude or ChatGPT.");
    const QString what = cannotDo.empty() ? QStringLiteral("that") : QString::fromStdString(cannotDo);
    return QStringLiteral("Local can't do ") + what +
           QStringLiteral(". It can change the length, the pace, the look, the music, the frame shape (vertical, "
                          "square), and which files to use or take out, by name. For anything that needs "
                          "understanding what's in your shots, use Claude or ChatGPT.");
}

void LocalRequests::start(const QString& request, EditorModel& editor, std::vector<MagicMention::Picked> picks) {
    const Project& project = editor.project();
    LocalRunInputs inputs;
    // Captured first, so that the selection and playhead used later are those of the moment of
    // asking, however long the run waits.
    inputs.pointers = MagicPointers::capture(editor);
    // The picks follow the prompt as its marker mentions become times.
    inputs.pointers.picked = std::move(picks);
    inputs.prompt = MagicMention::replaceMarkerMentions(request, project, inputs.pointers.picked);
    const std::vector<MagicMention::Picked>& picked = inputs.pointers.picked;
    // No clip labels are passed, since only media ids are collected here.
    for (const MagicMention::Found& found : MagicMention::parse(inputs.prompt, project.assets, {}, {}, picked))
        if (found.mention.kind == MagicMention::Kind::media) inputs.mentionedMedia.insert(found.mention.id);
    // Two forms of the request go on from here: `text`, with its mentions described, for the word
    // rules and the model, and `prompt`, which keeps the mentions for the steps that look up what
    // was pointed at.
    inputs.text = MagicMention::describe(inputs.prompt, project.assets, MagicMention::clipLabels(project), {}, picked);

    if (inputs.text.trimmed().isEmpty()) {
        // Nothing asked: the best cut, or the improvement of the edit, at once.
        if (!show().startMagicRun) return;
        // The callback may come after either object is gone, so it holds guarded pointers and does
        // nothing unless both are still there. The start time is read before the run begins.
        QPointer<LocalRequests> self(this);
        QPointer<EditorModel> model(&editor);
        const double started = setup_.clock.now();
        show().startMagicRun(editor, LocalRecipe::unchanged(), [self, model, started](const QString& text, bool changed) {
            if (self && model) self->finishBlankRun(text, changed, *model, started);
        });
        return;
    }
    // A request made while another is being read or a show is playing is dropped without a note.
    if (state().busy() || (show().showPlaying && show().showPlaying())) return;
    // A mention picked for an item that has gone since is read as no other: nothing is done.
    if (const std::optional<MagicMention::Picked> gone = MagicMention::firstGone(inputs.prompt, picked, project)) {
        // Stands before busy and the thinking display are switched on, so returning leaves nothing
        // to undo.
        const std::string said = goneReply(*gone);
        note(QString::fromStdString(said));
        if (log().given("--magic-local")) log().write("MAGIC LOCAL said: (nothing done) " + said + "\n");
        return;
    }
    // Set before the coroutine starts, so that a second request meets the busy check above. run
    // clears it through `ready`.
    state().setBusy(true);
    state().setStatus(readingStatus);
    // Local's cursor is a light grey, opaque.
    if (show().beginThinking) show().beginThinking(editor, QStringLiteral("Local"), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    // Read after beginThinking, so a change of the number during that call doesn't count as a
    // stop.
    inputs.generation = generation();
    // A list of its own, so that items added or removed during the waits don't alter what the
    // model is given.
    inputs.library.assign(project.assets.begin(), project.assets.end());
    // The coroutine can outlast the editor, hence a QPointer instead of a reference.
    tasks_.start(run(std::move(inputs), QPointer<EditorModel>(&editor)));
}

// Takes its arguments by value so that they live in the coroutine's frame through the wait. goOn
// hands the stop test to the wait itself; callers still check stopped afterwards.
MainTask<void> LocalRequests::listen(QPointer<EditorModel> editor, UuidSet clips, int runGeneration) {
    auto goOn = [this, editor, runGeneration] { return !stopped(editor, runGeneration); };
    co_await awaitCaptionTranscripts(*editor, editor->project(), std::move(clips), transcripts(), goOn);
}

MainTask<void> LocalRequests::run(LocalRunInputs in, QPointer<EditorModel> editor) {
    if (stopped(editor, in.generation)) co_return;
    MagicState& magic = state();
    // Called once a route's waits are over. A stopped run returns without it and leaves busy and
    // the status alone, as they may belong to a newer run by then.
    const auto ready = [&magic] {
        magic.setBusy(false);
        magic.setStatus(std::nullopt);
    };
    const QString& text = in.text;
    // Stays empty unless a rule answers; after the switch an empty outcome is what sends the
    // request on to the model.
    std::optional<Outcome> outcome;
    std::string prefix;

    const LocalRouteChoice choice = localRoute(text, editor->project());
    switch (choice.route) {
    case LocalRoute::pauses: {
        magic.setStatus(listeningStatus);
        const Project project = editor->project();
        UuidSet clips;
        // The word "selected" anywhere in the prompt, in any case, brings in the selection just as
        // the mention does.
        bool selected = localwords::lowered(in.prompt).contains(QLatin1StringView("selected"));
        for (const auto& found :
             MagicMention::parse(in.prompt, project.assets, MagicMention::clipLabels(project), {}, in.pointers.picked)) {
            if (found.mention.kind == MagicMention::Kind::clip) clips.insert(found.mention.id);
            if (found.mention.kind == MagicMention::Kind::selected) selected = true;
        }
        if (selected) clips.insert(in.pointers.selected.begin(), in.pointers.selected.end());
        // Every video clip is listened to, even when the request names a few: `clips` narrows only
        // the plan made afterwards.
        UuidSet videoClips;
        for (const Clip& c : project.clips)
            if (c.kind == ClipKind::video) videoClips.insert(c.id);
        co_await listen(editor, std::move(videoClips), in.generation);
        if (stopped(editor, in.generation)) co_return;
        ready();
        // Plans on the project as it stands after the wait, not on the copy above. An empty set is
        // passed as none, so "selected" with nothing selected reads the same as naming no clip.
        outcome = runLocalPausesSync(editor->project(), clips.empty() ? std::nullopt : std::optional<UuidSet>(clips),
                                     editorTranscripts(*editor, transcripts()));
        prefix = "MAGIC LOCAL speech: ";
        break;
    }
    case LocalRoute::zoom:
        ready();
        outcome = runLocalZoom(in.prompt, in.pointers, editor->project());
        prefix = "MAGIC LOCAL zoom: ";
        break;
    case LocalRoute::combined: {
        Outcome combined =
            co_await runLocalCombined(choice.parts, text, in.prompt, in.pointers, *editor, &magic, transcripts());
        // The combined run may have waited, so its outcome is dropped here if the run was stopped
        // meanwhile.
        if (stopped(editor, in.generation)) co_return;
        ready();
        outcome = std::move(combined);
        prefix = "MAGIC LOCAL combined " + partList(choice.parts) + ": ";
        break;
    }
    case LocalRoute::captions:
        // Removing captions needs no transcript, so that request goes straight to its plan.
        if (!isRemoveCaptionsRequest(text)) {
            magic.setStatus(listeningStatus);
            const Project project = editor->project();
            co_await listen(editor, localCaptionTargets(project, in.pointers.selected), in.generation);
            if (stopped(editor, in.generation)) co_return;
        }
        ready();
        outcome = runLocalCaptions(text, in.pointers, editor->project(), editorTranscripts(*editor, transcripts()));
        prefix = "MAGIC LOCAL captions: ";
        break;
    case LocalRoute::add:
        ready();
        outcome = runLocalAdd(text, in.prompt, in.pointers, editor->project());
        prefix = "MAGIC LOCAL add: ";
        break;
    case LocalRoute::title:
        ready();
        outcome = runLocalTitle(text, editor->project(), in.pointers.playhead);
        prefix = "MAGIC LOCAL title: ";
        break;
    case LocalRoute::ramp:
        ready();
        outcome = runLocalRamp(in.prompt, in.pointers, editor->project());
        prefix = "MAGIC LOCAL ramp: ";
        break;
    case LocalRoute::model:
        break;
    }
    if (outcome) {
        // Logged first, because present takes the outcome by move.
        logOutcome(prefix, *outcome);
        co_await present(std::move(*outcome), editor, in.generation, false);
        co_return;
    }

    // No rule claims it: the language model reads it.
    std::set<Uuid> pickedMedia;
    // Only media picks that standsIn accepts for this prompt are passed on; as a set, an item
    // picked twice goes in once.
    for (const MagicMention::Picked& pick : in.pointers.picked)
        if (pick.mention.kind == MagicMention::Kind::media && pick.standsIn(in.prompt)) pickedMedia.insert(pick.mention.id);
    const Result<LocalRecipe> read = co_await LocalBrain::read(text, in.library, in.mentionedMedia,
                                                               hasPictures(editor->project()), *editor, pickedMedia);
    if (stopped(editor, in.generation)) co_return;
    // An unavailable model isn't the end: the request's own words are tried below. For any other
    // failure busy and the thinking display are cleared first, because the modal alert holds this
    // code until it is closed.
    if (!read && read.error().kind != LocalBrain::unavailableKind) {
        ready();
        fadeOutThinking();
        LumivaneAlert alert;
        alert.messageText = "Local couldn't read that";
        alert.informativeText = read.error().message;
        editor->dialogs().runModal(alert);
        co_return;
    }
    // With no model to ask (none set up, or its server not running) the request's own words are the
    // whole reading: what they aim at the selection, a range or the playhead is still planned.
    const LocalRecipe recipe = completeLocalRecipe(read ? *read : LocalRecipe::unchanged(), text, *editor, log());
    ready();
    // Tried before a missing model is reported, so a pointed request can still succeed without
    // one.
    if (std::optional<Outcome> pointed = LocalPointed::run(in.prompt, recipe, in.pointers, editor->project())) {
        logOutcome("MAGIC LOCAL pointed: ", *pointed);
        co_await present(std::move(*pointed), editor, in.generation, true);
        co_return;
    }
    if (!read) {
        // The rest is answered with the sentence that says why, as the Local tab shows it.
        fadeOutThinking();
        note(QString::fromStdString(read.error().message));
        if (log().given("--magic-local")) log().write("MAGIC LOCAL said: (nothing done) " + read.error().message + "\n");
        co_return;
    }
    // A plain wish to improve the edit starts a run even when the recipe holds no setting.
    if (!recipe.asksNothing() || localwords::asksToImprove(text)) {
        const double started = setup_.clock.now();
        if (!show().startMagicRun) co_return;
        QPointer<LocalRequests> self(this);
        // Worked out now, because the callback may run after this coroutine has ended, and `text`
        // refers into its frame.
        const bool captions = asksForCaptions(text);
        // finishMagicRun is a coroutine and needs an owner, so the callback starts it in tasks_.
        // Only `self` is tested here; the editor goes along as a QPointer that may be null by
        // then.
        show().startMagicRun(*editor, recipe, [self, editor, captions, started](const QString& said, bool changed) {
            if (self) self->tasks_.start(self->finishMagicRun(said, changed, captions, editor, started));
        });
        co_return;
    }
    // What is left was read but holds nothing to carry out, so the answer names what can't be done
    // and the edit stays as it was.
    fadeOutThinking();
    note(refusal(recipe.cannotDo, text));
    if (log().given("--magic-local"))
        log().write("MAGIC LOCAL said: (nothing done) " + (recipe.cannotDo.empty() ? std::string("that") : recipe.cannotDo) +
                    "\n");
}

// Goes through the one shared instance, so requests made this way share its setup and tasks.
void startLocalRequest(const QString& request, EditorModel& editor, std::vector<MagicMention::Picked> picks) {
    LocalRequests::shared().start(request, editor, std::move(picks));
}

}  // namespace lumivane
