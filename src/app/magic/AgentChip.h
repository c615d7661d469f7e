#pragma once

#include <QString>

#include <functional>
#include <vector>

#include "app/magic/AgentChoice.h"
#include "app/magic/ChipLabel.h"

namespace lumivane {

// A chip of an outside agent's choice (ModelChip, EffortChip): it shows the choice it is handed and
// hands a new one out through `chosen`; the owner stores it and hands the chip the choice again. Its
// menu holds one section of exclusive, checkable rows, each with an optional badge at the trailing edge.
//
// Thread contract: main thread only.
class AgentChip : public ChipLabel {
    Q_OBJECT

public:
    MagicAgentKind kind() const { return kind_; }
    const AgentChoice& choice() const { return choice_; }
    void setChoice(AgentChoice choice);

signals:
    void chosen(const QString& model, const QString& effort);

protected:
    struct Row {
        QString title;
        QString badge;  // none when empty
        std::string value;
    };

    AgentChip(MagicAgentKind kind, QString symbol, QWidget* parent);
    // The agent's name in tooltips: "Claude", "ChatGPT".
    QString agentName() const;
    // Fills the menu anew: the section, then the rows, the one whose value is `checked` checked; choosing
    // a row hands its value to `choose`.
    void fillMenu(const QString& section, const std::vector<Row>& rows, const std::string& checked,
                  std::function<void(const std::string&)> choose);
    // Shows choice() (the title and the menu).
    virtual void refresh() = 0;

private:
    MagicAgentKind kind_;
    AgentChoice choice_;
};

}  // namespace lumivane
