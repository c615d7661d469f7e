#include "agents/tools/MCPToolSeams.h"

namespace lumivane {

MCPToolSeams& MCPToolSeams::shared() {
    static auto* seams = new MCPToolSeams;
    return *seams;
}

}  // namespace lumivane
