/*
 * Derives the button's texts, opacity and enabled state from a MagicButtonInputs value, with no
 * state of its own. A running outside agent is considered before local work, and local work before
 * idle texts. Only hasMaterial() looks at the project itself.
 */
#include "app/MagicButtonModel.h"

#include "editor/EditorModel.h"

namespace lumivane::magic_button {

namespace {

QString upperFirst(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QString agentName(MagicButtonInputs::Agent agent) {
    return agent == MagicButtonInputs::Agent::claude ? QStringLiteral("Claude") : QStringLiteral("ChatGPT");
}

}  // namespace

bool isWorking(const MagicButtonInputs& in) { return in.agentRunning || in.busy || in.stage.has_value(); }

std::optional<QString> workerName(const MagicButtonInputs& in) {
    if (in.agentRunning) {
        // A running agent of unknown identity has no name, so the title falls back to the idle one
        // although isWorking() is true.
        if (!in.agent) return std::nullopt;
        return agentName(*in.agent);
    }
    if (in.busy || in.stage) return in.showWorker ? *in.showWorker : QStringLiteral("Local");
    return std::nullopt;
}

std::optional<QString> statusText(const MagicButtonInputs& in) {
    if (in.agentRunning && in.stage) {
        // "Editing" is shown as it stands; during other stages the more detailed activity takes
        // the stage's place.
        if (*in.stage == QLatin1String("Editing")) return *in.stage;
        if (in.activity) return upperFirst(*in.activity);
        return in.stage;
    }
    if (in.agentRunning) {
        if (!in.agentStatus) return std::nullopt;
        if (!in.agent) return in.agentStatus;
        // The capsule already names the agent, so "Claude is reading clips" becomes "Reading
        // clips". A text without that prefix stays whole.
        const QString prefix = agentName(*in.agent) + QStringLiteral(" is ");
        if (in.agentStatus->startsWith(prefix)) return upperFirst(in.agentStatus->mid(prefix.size()));
        return in.agentStatus;
    }
    // With no agent running, a ready text outranks the status, and the stage is the last resort.
    if (in.ready) return in.ready;
    if (in.status) return in.status;
    return in.stage;
}

QString shownStatus(const std::optional<QString>& status) {
    if (!status) return {};
    // A text of exactly 40 stays whole; 41 becomes 39 plus the ellipsis, 40 again.
    if (status->size() > statusLimit) return status->left(statusLimit - 1) + QChar(0x2026);
    return *status;
}

// Work keeps the button enabled even during a show, since pressing it is then how to stop.
bool enabled(const MagicButtonInputs& in) { return isWorking(in) || (in.hasMaterial && !in.showRunning); }

double opacity(const MagicButtonInputs& in) { return in.hasMaterial || isWorking(in) ? 1.0 : 0.4; }

QString toolTip(const MagicButtonInputs& in) {
    if (isWorking(in)) return QStringLiteral("Stop Magic (Esc)");
    if (in.hasMaterial) return QStringLiteral("Magic: have Claude or ChatGPT edit, or make a quick cut");
    return QStringLiteral("Import some clips first");
}

bool hasMaterial(EditorModel& editor) {
    const Project& project = editor.project();
    // A library of audio alone does not count, but a clip on the timeline does, whatever its kind.
    for (const MediaAsset& asset : project.assets)
        if (asset.kind != MediaKind::audio) return true;
    return !project.clips.empty();
}

}  // namespace lumivane::magic_button
