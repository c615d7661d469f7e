/*
 * Maps a name to a colour with no stored state, so the same name gets the same colour in every
 * run.
 */
#include "agents/tools/AgentColor.h"

#include <cstdint>

namespace lumivane {

QColor agentColor(const std::string& name) {
    if (name == "Claude") return QColor::fromRgbF(0.85f, 0.47f, 0.34f, 1);
    if (name == "Codex" || name == "ChatGPT") return QColor::fromRgbF(0.06f, 0.64f, 0.5f, 1);
    std::uint64_t h = 0x14650FB0739D0383ull;
    for (const char c : name) {
        // Without the cast, a byte above 0x7F could be sign-extended and change the upper bits of
        // the hash too.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    const double hue = static_cast<double>(h % 360) / 360.0;
    return QColor::fromHsvF(static_cast<float>(hue), 0.65f, 0.95f, 1);
}

}  // namespace lumivane
