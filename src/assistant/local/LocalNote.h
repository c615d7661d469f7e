#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assistant/session/MagicAgent.h"
#include "model/NumberText.h"

namespace lumivane {

class EditorModel;

// Where the on-computer assistant's diagnostic lines go: each line, line feed included, is one write to
// standard error (or to the writer tests give) and only under the switch its caller checks.
struct LocalLog {
    std::optional<std::vector<std::string>> arguments;  // none: the process's own
    std::function<void(const std::string& line)> writer;  // none: one write to standard error

    // Whether one argument is exactly the switch ("--magic-local" does not count as "--magic").
    bool given(std::string_view argument) const;
    void write(const std::string& line) const;
};

// The detail every note of the on-computer assistant carries.
inline constexpr std::string_view localDetail = "On this computer";

// The seconds rounded to a whole number, halves away from zero, and "s": 11.5 gives "12s".
QString secondsText(double seconds);

// Puts the run's result note into the session: under "--magic" first the line
// "MAGIC NOTE changed|unchanged: <text>"; the details without the empty ones joined with " · ".
void showLocalNote(MagicAgent& session, const LocalLog& log, const QString& text, bool changed,
                   const std::vector<QString>& details);
// One line per title clip, in clip order: MAGIC LOCAL title "<text>" 2.00-5.00 (edit 0.00-30.00), the
// edit being the extent of the video and image clips (0.00-0.00 without any). Callers check the switch.
void logLocalTitles(const LocalLog& log, const EditorModel& editor);

}  // namespace lumivane
