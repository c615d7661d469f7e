/*
 * Writes the on-computer assistant's diagnostic lines and puts a run's result note into the
 * session. Both kinds of output line go through LocalLog::write, which adds no line feed and
 * checks no switch.
 */
#include "assistant/local/LocalNote.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "agents/LaunchText.h"
#include "editor/EditorModel.h"

namespace lumivane {

bool LocalLog::given(std::string_view argument) const {
    return LaunchText::argumentGiven(arguments, std::string(argument));
}

void LocalLog::write(const std::string& line) const {
    if (writer) {
        writer(line);
        return;
    }
    // The result is dropped on purpose: a failed or partial write loses diagnostic output but
    // doesn't disturb the run.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

QString secondsText(double seconds) {
    return QString::number(static_cast<long long>(std::round(seconds))) + QLatin1Char('s');
}

void showLocalNote(MagicAgent& session, const LocalLog& log, const QString& text, bool changed,
                   const std::vector<QString>& details) {
    if (log.given("--magic"))
        log.write(std::string("MAGIC NOTE ") + (changed ? "changed" : "unchanged") + ": " + text.toStdString() + "\n");
    QStringList kept;
    for (const QString& detail : details)
        if (!detail.isEmpty()) kept << detail;
    session.setNote(MagicAgent::makeNote(std::nullopt, text, changed, kept.join(QStringLiteral(" \u00B7 "))));
}

void logLocalTitles(const LocalLog& log, const EditorModel& editor) {
    const Project& project = editor.project();
    // lo and hi mean nothing until `any` is set. The first picture clip sets both, so clips at 2-5
    // and 4-9 give 2-9, not 0-9.
    double lo = 0, hi = 0;
    bool any = false;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::video && c.kind != ClipKind::image) continue;
        lo = any ? std::min(lo, c.start) : c.start;
        hi = any ? std::max(hi, c.start + c.duration) : c.start + c.duration;
        any = true;
    }
    // A second pass, because a title may come before picture clips in the list and its line needs
    // their full extent.
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::text) continue;
        log.write("MAGIC LOCAL title \"" + c.text.string + "\" " + fixedText(c.start, 2) + "-" +
                  fixedText(c.start + c.duration, 2) + " (edit " + fixedText(lo, 2) + "-" + fixedText(hi, 2) + ")\n");
    }
}

}  // namespace lumivane
