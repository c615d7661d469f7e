/*
 * Fills the chip's title and menu from the current choice, and turns a picked row into a model and
 * effort pair sent out through the chosen signal.
 */
#include "app/magic/ModelChip.h"

#include <algorithm>

namespace lumivane {

ModelChip::ModelChip(MagicAgentKind kind, QWidget* parent) : AgentChip(kind, QString(), parent) {
    setToolTip(QStringLiteral("Which ") + agentName() + QStringLiteral(" model makes the edit"));
    // Called here because a virtual call from the base constructor would not reach this override.
    refresh();
}

void ModelChip::refresh() {
    setTitle(QString::fromStdString(choice().modelName.empty() ? std::string("Default") : choice().modelName));
    std::vector<Row> rows;
    for (const AgentModels::Option& option : choice().options)
        rows.push_back({QString::fromStdString(option.name), QString::fromStdString(option.blurb), option.id});
    fillMenu(QStringLiteral("Model"), rows, choice().model, [this](const std::string& model) { choose(model); });
}

void ModelChip::choose(const std::string& model) {
    const auto& options = choice().options;
    std::string effort = choice().effort;
    const auto option = std::find_if(options.begin(), options.end(), [&](const auto& o) { return o.id == model; });
    // With effort "high" and a model offering just "low" and "medium", the model's default effort
    // is sent; an id not among the options keeps the effort as it is.
    if (option != options.end() &&
        std::find(option->efforts.begin(), option->efforts.end(), effort) == option->efforts.end())
        effort = option->defaultEffort;
    emit chosen(QString::fromStdString(model), QString::fromStdString(effort));
}

}  // namespace lumivane
