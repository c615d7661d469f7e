/*
 * Holds an agent's choice for a chip and rebuilds its menu. setChoice stores the choice and calls
 * the subclass's refresh, which in EffortChip refills the menu through fillMenu; picking a row
 * just runs the callback it was given.
 */
#include "app/magic/AgentChip.h"

#include <QActionGroup>
#include <QMenu>

namespace lumivane {

AgentChip::AgentChip(MagicAgentKind kind, QString symbol, QWidget* parent)
    : ChipLabel(std::move(symbol), QString(), parent), kind_(kind) {
    setMenu(new QMenu(this));
}

QString AgentChip::agentName() const {
    // Qualified because ChipLabel::title(), the chip's own text, hides the free function of that
    // name.
    const std::string_view name = lumivane::title(kind_);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

void AgentChip::setChoice(AgentChoice choice) {
    choice_ = std::move(choice);
    refresh();
}

void AgentChip::fillMenu(const QString& section, const std::vector<Row>& rows, const std::string& checked,
                         std::function<void(const std::string&)> choose) {
    QMenu* items = menu();
    // clear() does not delete the groups parented to the menu, so without this line each refill
    // would leave one behind.
    qDeleteAll(items->findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly));
    items->clear();
    items->addSection(section);
    auto* group = new QActionGroup(items);
    group->setExclusive(true);
    for (const Row& row : rows) {
        // Text after a tab stands at the row's trailing edge: the badge.
        QAction* action = items->addAction(row.badge.isEmpty() ? row.title : row.title + QLatin1Char('\t') + row.badge);
        action->setCheckable(true);
        action->setChecked(row.value == checked);
        action->setData(QString::fromStdString(row.value));
        group->addAction(action);
        // Unlike toggled, triggered is not emitted by setChecked above, so filling the menu hands
        // nothing out.
        connect(action, &QAction::triggered, this, [choose, value = row.value] { choose(value); });
    }
}

}  // namespace lumivane
