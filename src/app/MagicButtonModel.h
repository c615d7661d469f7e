#pragma once

#include <QString>

#include <optional>

namespace lumivane {

class EditorModel;

// Everything the assistant button shows, read from the assistant's status, the outside-agent runner,
// the agent show and the project in one plain value, so that what the button derives from it is a pure
// function.
struct MagicButtonInputs {
    enum class Agent { claude, chatgpt };

    // MagicState
    bool busy = false;
    std::optional<QString> status;
    std::optional<QString> stage;
    std::optional<QString> activity;
    // The outside-agent runner
    bool agentRunning = false;
    std::optional<Agent> agent;
    std::optional<QString> agentStatus;
    std::optional<QString> ready;
    // An agent show is playing.
    bool showRunning = false;
    // The outside agent whose edits the playing show lands, once its own run is over.
    std::optional<QString> showWorker;
    // The library holds a video or image, or the timeline a clip.
    bool hasMaterial = false;
};

// What the button derives from its inputs.
namespace magic_button {

inline constexpr int statusLimit = 40;

bool isWorking(const MagicButtonInputs& in);
// "Claude", "ChatGPT" or "Local" while someone works; none otherwise. A show of an outside agent's edits
// names that agent, not Local.
std::optional<QString> workerName(const MagicButtonInputs& in);
// The status line before it is shortened.
std::optional<QString> statusText(const MagicButtonInputs& in);
// The status line as drawn: more than 40 characters become the first 39 and "…".
QString shownStatus(const std::optional<QString>& status);
bool enabled(const MagicButtonInputs& in);
double opacity(const MagicButtonInputs& in);
QString toolTip(const MagicButtonInputs& in);
// The button's title when nobody works.
inline QString idleTitle() { return QStringLiteral("Magic"); }

// Whether the project gives the assistant something to work with.
bool hasMaterial(EditorModel& editor);

}  // namespace magic_button
}  // namespace lumivane
