#pragma once

namespace lumivane {

// The timeline tool: moving and trimming clips, or cutting them.
enum class Tool { move, cut };

}  // namespace lumivane
