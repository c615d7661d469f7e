#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string_view>

#include "assistant/MagicPointers.h"
#include "model/Project.h"

namespace lumivane {

// The one text an outside agent is briefed with when its run starts: how to behave and which tools to
// use, the person's request, where they were in the editor (the playhead, selection and range, what
// they pointed at with "@" and the times they typed), and the state of the timeline. Sections are
// joined by a blank line. Numbers are written with a full stop whatever the locale. Pure; any thread.
struct AgentPrompt {
    static QString prompt(const QString& request, const Project& project, const std::optional<MagicPointers>& pointers);
    // The section on where the person was; none without clips and mentions. The request comes trimmed.
    static std::optional<QString> editorContext(const MagicPointers& pointers, const QString& request, const Project& project);
    // A clip as the prompt names it: "\"name\" on V1 1.50s-3.75s (id 0A1B…)".
    static QString clipLine(const Clip& clip, const Project& project);
    // The fixed rules of the prompt.
    static const QString& rules();
    // The tool and argument names the rules mention (for checks against the tool server).
    static std::span<const std::string_view> toolNames();
    static std::span<const std::string_view> argumentNames();
};

}  // namespace lumivane
