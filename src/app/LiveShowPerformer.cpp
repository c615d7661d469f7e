// The performer of live tool calls: one show per call, answering when it ends.
#include "app/LiveShowPerformer.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

#include "agents/Task.h"
#include "agents/tools/AgentColor.h"
#include "assistant/show/AgentPresence.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"

namespace lumivane {

namespace {

Task<Result<Project>> perform(std::vector<MagicEdit> edits, QPointer<EditorModel> model, std::optional<MCPClient> client,
                              HostClock clock) {
    if (!model) co_return makeError(ErrorKind::failed, "Lumivane isn't ready yet.");
    const QString name = client && !client->name.empty() ? QString::fromStdString(client->name) : QStringLiteral("Agent");
    MagicShow::Performer performer{name, agentColor(name.toStdString()), AgentPresence::shared().unpark(name), nullptr};
    // The show says it ended through `done`, when its edit has just landed: the project is taken then,
    // before the next edit or an undo can change it. A show that goes without it did not land.
    using Landed = std::optional<Project>;
    const Landed landed = co_await awaitCompletion<Landed>([&](std::function<void(Landed)> resume) {
        auto once = std::make_shared<std::function<void(Landed)>>(std::move(resume));
        const auto answer = [once](Landed project) {
            if (auto then = std::exchange(*once, nullptr)) then(std::move(project));
        };
        performer.done = [answer, model](std::optional<QPointF>) {
            answer(model ? Landed(model->project()) : std::nullopt);
        };
        if (MagicShow* show = MagicShow::playForAgent(*model, edits, std::move(performer), std::move(clock)))
            QObject::connect(show, &QObject::destroyed, [answer] { answer(std::nullopt); });
    });
    if (!landed) co_return makeError(ErrorKind::failed, "Lumivane isn't ready yet.");
    co_return *landed;
}

}  // namespace

MCPServer::Performer liveShowPerformer(HostClock clock) {
    return [clock](std::vector<MagicEdit> edits, EditorModel* model, std::optional<MCPClient> client) {
        return perform(std::move(edits), QPointer<EditorModel>(model), std::move(client), clock);
    };
}

bool liveShowStageTaken() { return MagicShow::current() != nullptr; }

}  // namespace lumivane
