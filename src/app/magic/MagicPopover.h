#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <map>
#include <tuple>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agents/AgentApp.h"
#include "assistant/session/MagicAgent.h"
#include "platform/dispatch/MainTask.h"

class QLabel;
class QMenu;
class QVBoxLayout;

namespace lumivane {

class AgentConnect;
class AITabs;
class EditorModel;
class EffortChip;
class MCPServer;
class MenuIcon;
class ModelChip;
class PillButton;
class PromptBox;

// How a MagicPopover is made; the defaults are the program's.
struct MagicPopoverOptions {
    // Why the model on this computer can't be asked (none: it can). `now` answers at once from the
    // settings (the model turned off); `probe` asks the model's server, off the main thread, when the
    // popover shows. Empty: LocalBrain's answers for the editor's settings.
    std::function<std::optional<std::string>()> localOffNow;
    std::function<MainTask<std::optional<std::string>>()> localProbe;
    // Runs `step` after `delay` on the main thread ("--magic-history-menu"); tests step by hand.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> step)> schedule;
    // Starts the Claude desktop app; empty: its program, detached.
    std::function<void(const std::filesystem::path& program)> startApp;
    // Starts an outside agent's run; empty: MagicAgent::start.
    std::function<void(const QString& request, MagicAgentKind kind, EditorModel& editor)> startAgent;
};

// The assistant's panel under the Magic button, 380 wide with 14 of padding: the tab strip (Claude,
// ChatGPT, Local) and under it the selected tab's content — on an agent tab the first of the Is connected,
// Get the app, Finish in the Claude app, Connect (with a failure's message) and Open Claude Code once cards
// that applies, else the agent's request form; on Local the Local form, whose prompt box is there also
// when the model on this computer can't be asked (the rule readers need none): the sentence that says why
// stands faint under it then, in place of the model's notes. The prompt is the session's, shared by all tabs.
//
// Sending: on an agent tab `close`, the untrimmed request recorded (the history trims it), the agent run
// started with it, then the box emptied; on Local `close`, the request trimmed, the box emptied, recorded
// as "local", then handed to localRequestHook().
//
// Thread contract: main thread only.
class MagicPopover : public QWidget {
    Q_OBJECT

public:
    using Kind = MagicAgentKind;
    using Tab = MagicAgentTab;
    using Options = MagicPopoverOptions;

    static constexpr int panelWidth = 380;
    static constexpr int padding = 14;

    // What the Local tab's send starts: the trimmed request, the mentions picked into it (where they
    // stand in it) and the editor. Empty: nothing happens.
    using LocalRequestHook =
        std::function<void(const QString& request, const std::vector<MagicMention::Picked>& picks, EditorModel& editor)>;
    static LocalRequestHook& localRequestHook();
    // Where the makers offer their desktop apps.
    static constexpr const char* claudeDownloadPage = "https://claude.ai/download";
    static constexpr const char* chatgptDownloadPage = "https://chatgpt.com/download";

    // What a tab shows.
    enum class Content { localForm, agentForm, getTheApp, finishInClaude, connect, openClaudeCode, isConnected };

    MagicPopover(EditorModel& model, MagicAgent& ai, AgentConnect& connections, MCPServer& server,
                 std::function<void()> close, Options options = {}, QWidget* parent = nullptr);
    ~MagicPopover() override;

    // A project with a clip that is not audio.
    static bool hasEdit(const EditorModel& model);
    // The agent form's placeholder.
    static QString placeholder(Kind kind, bool hasEdit);
    static QString localPlaceholder(bool hasEdit);

    Content content() const { return shown_; }
    Content contentFor(Tab tab) const;
    std::optional<Kind> connecting() const { return connecting_; }
    std::optional<Kind> justConnected() const { return justConnected_; }
    const std::optional<std::string>& localReason() const { return localReason_; }
    AgentApp agentApp(Kind kind) const;

    void sendLocal();
    void sendToAgent(Kind kind);
    void connectAgent(Kind kind);
    void connectionsChanged(const std::vector<Kind>& ready);
    void openDownloadPage(Kind kind);
    void openClaude();
    // The Ideas and History menus of the current form, opened under their buttons.
    QMenu* openIdeas();
    QMenu* openHistory();

    // The views of the current content (null when it shows none).
    AITabs* tabs() const { return tabs_; }
    PromptBox* promptBox() const { return parts_.box; }
    ModelChip* modelChip() const { return parts_.modelChip; }
    EffortChip* effortChip() const { return parts_.effortChip; }
    MenuIcon* ideasButton() const { return parts_.ideas; }
    MenuIcon* historyButton() const { return parts_.history; }
    PillButton* primaryButton() const { return parts_.primary; }
    PillButton* secondaryButton() const { return parts_.secondary; }
    QWidget* contentView() const { return parts_.body; }
    QString contentTitle() const;
    QString contentText() const;
    // The header's title of a form ("What should change?"), the failure text under Connect, the line under
    // the Local box that says why the model can't be asked (hidden while it can).
    QLabel* formTitle() const { return parts_.formTitle; }
    QLabel* failureLabel() const { return parts_.failure; }
    QLabel* reasonLabel() const { return parts_.reason; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild(bool force = false);
    QWidget* makeLocalForm();
    QWidget* makeAgentForm(Kind kind);
    QWidget* makeCard(Kind kind, Content content);
    QWidget* makeHeader();
    PromptBox* makeBox(const QString& placeholder, std::function<void()> submit);
    void watchUsable();
    void showChoice();
    void probeLocal();
    void showLocalReason();

    EditorModel& model_;
    MagicAgent& ai_;
    AgentConnect& connections_;
    MCPServer& server_;
    std::function<void()> close_;
    Options options_;

    std::optional<Kind> justConnected_;
    std::optional<Kind> connecting_;
    std::optional<std::string> localReason_;
    std::vector<Kind> usable_;

    // The views of one content.
    struct Parts {
        QWidget* body = nullptr;
        PromptBox* box = nullptr;
        ModelChip* modelChip = nullptr;
        EffortChip* effortChip = nullptr;
        MenuIcon* ideas = nullptr;
        MenuIcon* history = nullptr;
        PillButton* primary = nullptr;
        PillButton* secondary = nullptr;
        QLabel* formTitle = nullptr;
        QLabel* failure = nullptr;
        QLabel* reason = nullptr;
        QWidget* localNotes = nullptr;
        QString cardTitle;
        QString cardText;
    };
    using Key = std::tuple<Tab, Content, bool, bool>;

    AITabs* tabs_ = nullptr;
    QVBoxLayout* stack_ = nullptr;
    Content shown_ = Content::localForm;
    std::optional<Key> shownKey_;
    Parts parts_;
    // Contents shown before in this opening, hidden, so that going back to a tab is quick; a content
    // is taken up again only for the same tab, content, edit wording and failure state.
    std::map<Key, Parts> kept_;
    MainTaskScope tasks_;
};

}  // namespace lumivane
