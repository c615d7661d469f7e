#pragma once

#include <QColor>

#include <string>

namespace lumivane {

// The colour of an agent's cursor, by its display name: fixed colours for "Claude" and for "Codex" and
// "ChatGPT"; any other name (compared exactly) gets a hue from a 64-bit FNV-1a hash of its UTF-8 bytes,
// with saturation 0.65 and brightness 0.95. The assistant's own runs and the settings window's agent
// dots use it too. Any thread.
QColor agentColor(const std::string& name);

}  // namespace lumivane
