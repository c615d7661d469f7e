#pragma once

#include "app/magic/AgentChip.h"

namespace lumivane {

// The chip of the model an outside agent runs with: the chosen model's name; its menu, under the
// section "Model", one row per offered model with its blurb as the badge. Choosing a model keeps the
// effort when that model offers it, else takes the model's default effort, and hands both out.
//
// Thread contract: main thread only.
class ModelChip : public AgentChip {
    Q_OBJECT

public:
    explicit ModelChip(MagicAgentKind kind, QWidget* parent = nullptr);

private:
    void refresh() override;
    void choose(const std::string& model);
};

}  // namespace lumivane
