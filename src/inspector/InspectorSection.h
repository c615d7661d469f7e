#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QVariantAnimation;

namespace lumivane {

class Preferences;
class TextLink;

// The collapsible frame of every inspector section: a header row, and below it (10 apart, only while
// expanded) the section's content.
//
// The header is one button across the row, 16 tall: "chevron.right" (7.5 points, bold, in a box 8
// wide, turned to point down while expanded), the title upper-cased (10 points, semibold, letter
// spacing 1.6), a dot 5 across in the accent colour when the section is marked and collapsed (its
// settings differ from their neutral values), then space. It is the dim text colour while hovered and
// the faint text colour otherwise. At the right, while expanded, a TextLink runs the section's action
// when it has one ("Reset").
//
// Clicking the header (or Space on it) toggles the section and stores the new state under
// "inspector.collapsed." + the title exactly as given, as a boolean. A section reads that key when it
// is made: a stored boolean wins, anything else gives the section's default. So every section of a
// title shares one state, in every project and window, across restarts.
//
// A toggle on screen eases out over 0.08 s: the chevron turns, and the content fades in sliding down
// from the section's top edge (opening) or fades out sliding up into it (closing). The state itself,
// the stored key and the content's place in the layout change at once: an opened section's rows work
// while they come in, and a closed one's are gone while their picture leaves.
//
// Thread contract: main thread only.
class InspectorSection : public QWidget {
    Q_OBJECT

public:
    struct Action {
        QString title;
        std::function<void()> run;
    };

    InspectorSection(QString title, bool collapsedByDefault, Preferences& preferences, QWidget* parent = nullptr);
    ~InspectorSection() override;

    const QString& title() const { return title_; }
    // The preference key of a title's collapsed state.
    static std::string collapsedKey(const QString& title);
    // The stored state of a title, or the default when nothing usable is stored.
    static bool storedCollapsed(const Preferences& preferences, const QString& title, bool collapsedByDefault);

    bool collapsed() const { return collapsed_; }
    // What a click on the header does: toggles and stores the state.
    void toggle();
    bool marked() const { return marked_; }
    void setMarked(bool marked);
    const std::optional<Action>& action() const { return action_; }
    void setAction(std::optional<Action> action);
    // The section's rows; the section takes the widget over (a later one replaces it).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // How far the section shows open now, 0 (closed) to 1 (open): it follows a toggle over 0.08 s.
    double openness() const { return openness_; }
    // The chevron's turn now, in degrees: 0 closed, 90 (pointing down) open.
    double chevronAngle() const { return 90 * openness_; }
    // The content's picture while it comes in or goes, or null when nothing moves.
    QWidget* contentMotion() const;

    // Whether the dot shows now, and the link.
    bool showsDot() const { return marked_ && collapsed_; }
    TextLink* link() const { return link_; }
    QWidget* header() const;

private:
    class Header;
    class Motion;

    void arrange();

    QString title_;
    Preferences& preferences_;
    bool collapsed_;
    bool marked_ = false;
    std::optional<Action> action_;
    Header* header_;
    TextLink* link_;
    QWidget* content_ = nullptr;
    double openness_;
    QVariantAnimation* turn_;
    Motion* motion_ = nullptr;
};

}  // namespace lumivane
