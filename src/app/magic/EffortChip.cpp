/*
 * Turns the chosen model's efforts into menu rows. A pick is sent out as the current model with
 * the new effort, and the chip's title changes when the owner hands the new choice back.
 */
#include "app/magic/EffortChip.h"

#include <algorithm>

namespace lumivane {

EffortChip::EffortChip(MagicAgentKind kind, QWidget* parent)
    : AgentChip(kind, QStringLiteral("gauge.with.dots.needle.33percent"), parent) {
    setToolTip(QStringLiteral("How hard ") + agentName() + QStringLiteral(" thinks: higher is slower and uses more of your plan"));
    // Called here because refresh is pure virtual in AgentChip, whose constructor cannot reach
    // this override.
    refresh();
}

void EffortChip::refresh() {
    setTitle(QString::fromStdString(AgentModels::effortName(choice().effort)));
    const auto& options = choice().options;
    // Efforts belong to a model. When the chosen id is not among the options, as before the first
    // setChoice, the rows stay empty and the menu has just its section heading.
    const auto option = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.id == choice().model; });
    std::vector<Row> rows;
    if (option != options.end())
        for (const std::string& effort : option->efforts)
            rows.push_back({QString::fromStdString(AgentModels::effortName(effort)),
                            effort == "low"   ? QStringLiteral("Quickest")
                            : effort == "max" ? QStringLiteral("Slowest")
                                              : QString(),
                            effort});
    fillMenu(QStringLiteral("Effort"), rows, choice().effort, [this](const std::string& effort) {
        emit chosen(QString::fromStdString(choice().model), QString::fromStdString(effort));
    });
}

}  // namespace lumivane
