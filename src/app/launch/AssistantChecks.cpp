/*
 * Fills five launch hooks with coroutines, each of which looks for its switch, waits, and then
 * acts on the assistant's session or starts a run. Without its switch a check ends before its
 * first sleep, so it adds no delay. Members set in AssistantChecks take the place of the program's
 * own session and runs.
 */
#include "app/launch/AssistantChecks.h"

#include "assistant/local/LocalRequest.h"
#include "editor/EditorModel.h"
#include "editor/launch/LaunchArguments.h"
#include "editor/launch/LaunchRoutine.h"

namespace lumivane {

namespace {

constexpr double runWait = 2;
constexpr double popoverWait = 1.5;
constexpr double reopenClosesAfter = 2.5;
constexpr double reopenReportsAfter = 1;

// Asked for after the wait, so the shared session is first looked up when a check really acts.
MagicAgent& sessionOf(const AssistantChecks& checks) {
    return checks.session ? *checks.session : MagicAgent::shared();
}

void runLocal(const AssistantChecks& checks, const QString& request, EditorModel& editor) {
    if (checks.localRequest)
        checks.localRequest(request, editor);
    else
        startLocalRequest(request, editor);
}

// The checks come by value, so the coroutine's frame holds its own copy across the sleep. The
// routine is a reference and must outlive the coroutine.
LaunchTask magicCheck(LaunchRoutine& routine, AssistantChecks checks) {
    if (!routine.arguments().has("--magic")) co_return;
    co_await routine.sleep(runWait);
    runLocal(checks, QString(), routine.model());
}

LaunchTask magicAskCheck(LaunchRoutine& routine, AssistantChecks checks) {
    const LaunchArguments& arguments = routine.arguments();
    if (!arguments.has("--magic-ask")) co_return;
    co_await routine.sleep(popoverWait);
    MagicAgent& session = sessionOf(checks);
    // The session stores its tab under "magicTab" whenever it is set.
    if (const auto named = arguments.value("--magic-tab"))
        if (const auto tab = tabFromRaw(*named)) session.setTab(*tab);
    session.setAsking(true);
    if (!arguments.has("--magic-reopen")) co_return;
    co_await routine.sleep(reopenClosesAfter);
    session.setAsking(false);
    co_await routine.sleep(reopenReportsAfter);
    // The prompt is read while the popover is closed, so the line shows what the session kept
    // through the closing.
    routine.report("MAGIC REOPEN kept \"" + session.prompt().toStdString() + "\"\n");
    session.setAsking(true);
}

LaunchTask magicNoteCheck(LaunchRoutine& routine, AssistantChecks checks) {
    if (!routine.arguments().has("--magic-note")) co_return;
    co_await routine.sleep(popoverWait);
    sessionOf(checks).setNote(assistantCheckNote());
}

LaunchTask magicLocalCheck(LaunchRoutine& routine, AssistantChecks checks) {
    const auto request = routine.arguments().value("--magic-local");
    if (!request) co_return;
    co_await routine.sleep(runWait);
    runLocal(checks, QString::fromStdString(*request), routine.model());
}

LaunchTask magicAICheck(LaunchRoutine& routine, AssistantChecks checks) {
    // Parsed before the sleep: a missing or unknown agent name ends the check without a wait.
    const auto asked = magicAIRequest(routine.arguments());
    if (!asked) co_return;
    co_await routine.sleep(runWait);
    const QString request = QString::fromStdString(asked->request);
    if (checks.startAgent)
        checks.startAgent(request, asked->kind, routine.model());
    else
        sessionOf(checks).start(request, asked->kind, routine.model());
}

}  // namespace

// Each hook keeps its own copy of the checks, but the session in it is a plain pointer, so it must
// live as long as the hooks can run.
void plugInAssistantChecks(LaunchHooks& hooks, AssistantChecks checks) {
    hooks.magic = [checks](LaunchRoutine& routine) { return magicCheck(routine, checks); };
    hooks.magicAsk = [checks](LaunchRoutine& routine) { return magicAskCheck(routine, checks); };
    hooks.magicNote = [checks](LaunchRoutine& routine) { return magicNoteCheck(routine, checks); };
    hooks.magicLocal = [checks](LaunchRoutine& routine) { return magicLocalCheck(routine, checks); };
    hooks.magicAI = [checks](LaunchRoutine& routine) { return magicAICheck(routine, checks); };
}

MagicAgentNote assistantCheckNote() {
    return MagicAgent::makeNote(MagicAgentKind::chatgpt,
                                QStringLiteral("I cut it from 12 seconds to 8, took out the repeated shots, and timed "
                                               "the cuts to the music. Your library has no sound effects, so I "
                                               "couldn't add any."),
                                true, QStringLiteral("GPT-6.2-Sol \u00B7 Low \u00B7 56s"));
}

std::optional<AgentCheckRequest> magicAIRequest(const LaunchArguments& arguments) {
    const auto index = arguments.indexOf("--magic-ai");
    if (!index) return std::nullopt;
    const std::vector<std::string>& all = arguments.all();
    // The switch may be the last argument, with no name after it.
    if (*index + 1 >= all.size()) return std::nullopt;
    const std::string& name = all[*index + 1];
    AgentCheckRequest asked;
    if (name == "claude")
        asked.kind = MagicAgentKind::claude;
    else if (name == "chatgpt")
        asked.kind = MagicAgentKind::chatgpt;
    else
        return std::nullopt;
    // rfind from position 0 can match at the very start only, so this is a prefix test.
    // "--magic-ai claude --magic" gives claude with an empty request, because "--magic" is the
    // next switch; "--magic-ai claude shorten" gives "shorten".
    if (*index + 2 < all.size() && all[*index + 2].rfind("--", 0) != 0) asked.request = all[*index + 2];
    return asked;
}

}  // namespace lumivane
