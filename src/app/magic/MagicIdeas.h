#pragma once

#include <QString>

#include <vector>

namespace lumivane {

// One ready prompt of the Ideas menu: the title it shows, the symbol beside it, and the text it puts in
// the prompt box.
struct IdeaRow {
    QString name;
    QString symbol;
    QString prompt;
};

struct IdeaSection {
    QString title;
    std::vector<IdeaRow> rows;
};

// The Ideas menus' ready prompts, for the Local form and for the agents' form: "Improve", "Create" and
// "Sound" when the project already has an edit, else "Create" and "Sound" only.
std::vector<IdeaSection> localIdeas(bool hasEdit);
std::vector<IdeaSection> agentIdeas(bool hasEdit);

// A history entry's text as its menu row shows it: words (split at spaces, tabs and line ends) filled into
// at most two lines of `lineLength` characters as a person counts them; a word longer than a line is cut
// to it; when the words run past the second line, that line ends in "…" (cut to lineLength − 1 first when
// it is full). Empty when the text has no words.
QString wrapHistoryText(const QString& text, int lineLength = 34);

}  // namespace lumivane
