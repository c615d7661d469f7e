/*
 * Turns the outcome of a Local request into what the person sees: a plan is played as a show or
 * committed, and the sentence that goes with it becomes the session's note. present() chooses
 * between these, and a show it starts reports back through finishShow(). The two functions that
 * finish Magic runs end in the same kind of note. After a wait the editor is checked again, since
 * it can vanish meanwhile.
 */
#include <algorithm>

#include "analysis/Transcripts.h"
#include "assistant/LocalCaptions.h"
#include "assistant/MagicState.h"
#include "assistant/local/LocalRequest.h"
#include "assistant/session/MagicAgent.h"
#include "editor/EditorModel.h"
#include "platform/dispatch/MainThread.h"

namespace lumivane {

// A wait of 0 gives 0.35 and is raised to 0.8, 1.2 gives 1.55, and 3 gives 3.35 and is cut to 2.0.
double LocalRequests::ghostPause(double ghostWait) { return std::clamp(ghostWait + 0.35, 0.8, 2.0); }

MainTask<void> LocalRequests::awaitSleep(double seconds) {
    const auto delay = std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
    auto sleep = setup_.sleep;
    auto begin = [sleep, delay](std::function<void(bool)> done) {
        if (sleep)
            sleep(delay, std::move(done));
        else
            runOnMainAfter(delay, [done = std::move(done)] { done(true); });
    };
    co_await whenCalled<bool>(begin);  // a cancelled sleep counts as finished
}

MainTask<void> LocalRequests::present(Outcome outcome, QPointer<EditorModel> editor, int runGeneration, bool pointed) {
    if (!editor) co_return;
    if (!outcome.plan || outcome.plan->tasks.empty()) {
        fadeOutThinking();
        note(QString::fromStdString(outcome.said));
        co_return;
    }
    // A reference into `outcome`, which is taken by value and so stays in the coroutine's frame
    // across the wait below.
    const MagicPlan& plan = *outcome.plan;
    // Read before the pause, so the seconds that finishShow() reports include it.
    const double started = setup_.clock.now();
    const MagicShowSeam& seam = show();
    const bool thinking = seam.thinkingShown && seam.thinkingShown();
    if (thinking) {
        if (seam.framePlan) seam.framePlan(*editor, plan);
        // The edits go onto a copy, in plan order: plan.base has to stay as it was, because
        // editedSince() and the show still need it.
        Project final = plan.base;
        for (const MagicTask& task : plan.tasks) task.edit.apply(final, 1.0);
        if (seam.showGhosts) seam.showGhosts(final);
        co_await awaitSleep(ghostPause(seam.ghostWait ? seam.ghostWait() : 0));
        if (stopped(editor, runGeneration)) co_return;
    }
    // An edit that reached the project since the plan was made (a tool call, a menu command) stays, and
    // the plan, made for the project before it, lands nothing.
    if (editor->editedSince(plan.base)) {
        fadeOutThinking();
        const QString said = QString::fromUtf8(editChangedMeanwhileText);
        if (log().given("--magic-local")) log().write("MAGIC LOCAL said: " + said.toStdString() + "\n");
        note(said);
        co_return;
    }
    if (thinking && seam.handOverThinking) seam.handOverThinking();
    const QString said = QString::fromStdString(outcome.said);
    QPointer<LocalRequests> self(this);
    QPointer<EditorModel> model = editor;
    // The show may end after this coroutine has, so the callback holds weak pointers and copies,
    // never `plan`. A null model only means that finishShow() logs no titles.
    auto landed = [self, model, said, started, pointed] {
        if (self) self->finishShow(said, pointed ? nullptr : model.data(), started);
    };
    // When play() answers true, the note is left to `landed`; otherwise the plan is committed here
    // and noted at once, without seconds.
    if (seam.play && seam.play(*editor, plan, landed)) co_return;
    editor->commitMagicTasks(plan);
    showLocalNote(session(), log(), said, true, {QString::fromUtf8(localDetail)});
}

void LocalRequests::finishShow(const QString& said, EditorModel* editor, double started) {
    if (log().given("--magic-local")) {
        log().write("MAGIC LOCAL said: " + said.toStdString() + "\n");
        if (editor) logLocalTitles(log(), *editor);
    }
    showLocalNote(session(), log(), said, true,
                  {QString::fromUtf8(localDetail), secondsText(setup_.clock.now() - started)});
}

MainTask<void> LocalRequests::finishMagicRun(QString text, bool changed, bool captions, QPointer<EditorModel> editor,
                                             double started) {
    if (!editor) co_return;
    // Captions are made only for a run that changed something. Their sentence is appended, so "A."
    // and "B." become "A. B.", while an empty text becomes "B." with no leading space.
    if (changed && captions) {
        state().setStatus(QStringLiteral("Listening"));
        const std::string sentence = co_await captionTheCut(*editor, transcripts());
        if (!editor) co_return;
        const QString said = QString::fromStdString(sentence);
        text = text.isEmpty() ? said : text + QLatin1Char(' ') + said;
        state().setStatus(std::nullopt);
    }
    if (log().given("--magic-local")) {
        log().write("MAGIC LOCAL said: " + text.toStdString() + "\n");
        logLocalTitles(log(), *editor);
        log().write("MAGIC LOCAL captions " + std::to_string(editor->captionBlocks().size()) + "\n");
    }
    showLocalNote(session(), log(), text, changed,
                  {QString::fromUtf8(localDetail), secondsText(setup_.clock.now() - started)});
}

// Nothing here waits, so a plain reference to the editor is enough, unlike in finishMagicRun().
void LocalRequests::finishBlankRun(const QString& text, bool changed, EditorModel& editor, double started) {
    if (log().given("--magic-local")) logLocalTitles(log(), editor);
    showLocalNote(session(), log(), text, changed,
                  {QString::fromUtf8(localDetail), secondsText(setup_.clock.now() - started)});
}

}  // namespace lumivane
