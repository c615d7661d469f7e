#pragma once

#include "app/magic/AgentChip.h"

namespace lumivane {

// The chip of how hard an outside agent thinks: a gauge and the chosen effort's name; its menu, under
// the section "Effort", the chosen model's efforts with the badges "Quickest" (low) and "Slowest" (max).
// Choosing one hands the chosen model and that effort out.
//
// Thread contract: main thread only.
class EffortChip : public AgentChip {
    Q_OBJECT

public:
    explicit EffortChip(MagicAgentKind kind, QWidget* parent = nullptr);

private:
    void refresh() override;
};

}  // namespace lumivane
