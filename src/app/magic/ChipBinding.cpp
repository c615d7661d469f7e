/*
 * Ties two chips to one stored choice: a pick is written first, then both chips are refilled from
 * what the preferences now hold. The preferences are captured by reference and must outlive the
 * chips' connections.
 */
#include "app/magic/ChipBinding.h"

#include <QObject>
#include <QPointer>

#include "app/magic/EffortChip.h"
#include "app/magic/ModelChip.h"

namespace lumivane {

void bindChipsToPreferences(ModelChip& model, EffortChip& effort, Preferences& preferences,
                            std::filesystem::path home) {
    // The model chip's kind serves for both, so the two chips must be of the same agent.
    const MagicAgentKind kind = model.kind();
    // Either chip may go first.
    const auto show = [m = QPointer<ModelChip>(&model), e = QPointer<EffortChip>(&effort), &preferences, home, kind] {
        const AgentChoice choice = AgentChoice::read(kind, preferences, home);
        if (m) m->setChoice(choice);
        if (e) e->setChoice(choice);
    };
    const auto store = [&preferences, kind, show](const QString& m, const QString& e) {
        AgentChoice::store(kind, m.toStdString(), e.toStdString(), preferences);
        // Must follow the store, since it reads the choice back; a new model also changes the
        // efforts the other chip lists.
        show();
    };
    QObject::connect(&model, &ModelChip::chosen, &model, store);
    QObject::connect(&effort, &EffortChip::chosen, &effort, store);
    show();
}

}  // namespace lumivane
