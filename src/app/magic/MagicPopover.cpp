/*
 * Builds the panel where a request is written for the local model or an outside agent, and chooses
 * which form or card stands under the tabs. Signals from the session, the connections, the server
 * and the editor lead to rebuild(), which asks contentFor() what to show and swaps the body only
 * when its key has changed. parts_ holds the widgets of the body on show, while replaced bodies
 * wait hidden in kept_ with their own parts. The prompt, its picks and the chosen model live in
 * the MagicAgent session, so the prompt box, the menus, the chips and the send methods meet there
 * and not in each other.
 */
#include "app/magic/MagicPopover.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "app/magic/AITabs.h"
#include "app/magic/AppLogo.h"
#include "app/magic/EffortChip.h"
#include "app/magic/MagicIdeas.h"
#include "app/magic/MagicMenus.h"
#include "app/magic/MagicNoteView.h"
#include "app/magic/ModelChip.h"
#include "app/magic/PromptBox.h"
#include "assistant/LocalBrain.h"
#include "editor/EditorModel.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/llm/ModelEndpoint.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"

namespace lumivane {

namespace {

using Kind = MagicAgentKind;
using Tab = MagicAgentTab;

// How long after the header is made the History menu opens by itself when the program was started
// with --magic-history-menu.
constexpr std::chrono::milliseconds historyMenuDelay{1200};

void tint(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

// Plain text, so a "<" or "&" in a message that comes from a connection is shown as it stands and
// not read as markup.
QLabel* label(const QString& text, QFont font, const QColor& color, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setTextFormat(Qt::PlainText);
    made->setFont(std::move(font));
    tint(*made, color);
    return made;
}

// An app with no entry in states() is in none of the kinds, so the answer is false for it
// whichever kind is asked about.
bool stateIs(const AgentConnect& connections, AgentApp app, AgentConnect::State::Kind kind) {
    const auto it = connections.states().find(app);
    return it != connections.states().end() && it->second.kind == kind;
}

// A transparent holder of a content's rows.
QWidget* plainBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAttribute(Qt::WA_TranslucentBackground);
    return box;
}

}  // namespace

// One hook shared by all panels, made empty on the first call. It is returned by reference so that
// a caller can assign it; sendLocal() copies it at the time of sending.
MagicPopover::LocalRequestHook& MagicPopover::localRequestHook() {
    static LocalRequestHook hook;
    return hook;
}

MagicPopover::MagicPopover(EditorModel& model, MagicAgent& ai, AgentConnect& connections, MCPServer& server,
                           std::function<void()> close, Options options, QWidget* parent)
    : QWidget(parent), model_(model), ai_(ai), connections_(connections), server_(server), close_(std::move(close)),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("magicPopoverPanel"));
    setFocusPolicy(Qt::ClickFocus);
    setFixedWidth(panelWidth);
    // The actions left empty in the options get their defaults before anything below runs, because
    // the constructor itself already calls localOffNow(), and the header made by the first
    // rebuild() may call schedule(). An empty result means the local model may be asked; a
    // sentence says why not, here when there is no endpoint or its address is not loopback.
    if (!options_.localOffNow)
        options_.localOffNow = [this]() -> std::optional<std::string> {
            const auto endpoint = ModelEndpoint::fromPreferences(model_.preferences());
            if (!endpoint || !ModelEndpoint::isLoopback(endpoint->address)) return std::string(LocalBrain::offSentence);
            return std::nullopt;
        };
    // The slower question, asked by probeLocal() only once localOffNow() has found nothing against
    // the model.
    if (!options_.localProbe)
        options_.localProbe = [this] {
            return LocalBrain::unavailableReason(ModelEndpoint::fromPreferences(model_.preferences()));
        };
    // The timer has the panel as its context, so a step still pending when the panel is destroyed
    // is dropped.
    if (!options_.schedule)
        options_.schedule = [this](std::chrono::milliseconds delay, std::function<void()> step) {
            QTimer::singleShot(delay, this, std::move(step));
        };
    if (!options_.startAgent)
        options_.startAgent = [this](const QString& request, Kind kind, EditorModel& editor) {
            ai_.start(request, kind, editor);
        };
    // Started detached, so the program keeps running after this one quits.
    if (!options_.startApp)
        options_.startApp = [](const std::filesystem::path& program) {
            QProcess::startDetached(QString::fromStdString(program.string()), {});
        };

    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(padding, padding, padding, padding);
    stack_->setSpacing(12);
    // The layout forces its own size hint on the panel, so the height follows the body. The tabs
    // and each body are therefore fixed at panelWidth less the padding on both sides; with the
    // margins added back the hint comes to panelWidth again.
    stack_->setSizeConstraint(QLayout::SetFixedSize);
    tabs_ = new AITabs(&connections_, this);
    tabs_->setFixedWidth(panelWidth - 2 * padding);
    tabs_->setSelection(ai_.tab());
    stack_->addWidget(tabs_);
    // A chosen tab only goes to the session. The body changes when tabChanged comes back, so a tab
    // set from elsewhere takes the same path.
    connect(tabs_, &AITabs::selected, this, [this](Tab tab) { ai_.setTab(tab); });

    localReason_ = options_.localOffNow();
    // The starting point for watchUsable(): kinds that are usable already when the panel is made
    // do not count as newly connected.
    usable_ = ai_.usableKinds();

    connect(&ai_, &MagicAgent::tabChanged, this, [this] {
        tabs_->setSelection(ai_.tab());
        rebuild();
    });
    connect(&ai_, &MagicAgent::promptChanged, this, [this] {
        // The comparison ends the round trip. Typing makes the box write the prompt to the
        // session, the session announces it, and here the texts are equal, so the box is left
        // alone; a prompt from a menu differs and is put in.
        if (parts_.box && parts_.box->text() != ai_.prompt()) parts_.box->setText(ai_.prompt());
    });
    connect(&ai_, &MagicAgent::choicesChanged, this, [this] {
        // The session announces before it stores: the chips read the choice once it is stored.
        QTimer::singleShot(0, this, [this] { showChoice(); });
    });
    connect(&connections_, &AgentConnect::statesChanged, this, [this] { watchUsable(); });
    connect(&server_, &MCPServer::enabledChanged, this, [this] { watchUsable(); });
    // This can come for any change of the project, but rebuild() leaves the body in place unless
    // the change moved hasEdit() or another part of the key.
    connect(&model_, &EditorModel::projectChanged, this, [this] { rebuild(); });
    rebuild(true);
}

MagicPopover::~MagicPopover() = default;

// Music alone is not an edit: a project that is empty or has only audio clips gives false, and a
// single clip of any other kind gives true. The titles, placeholders and ideas all turn on this.
bool MagicPopover::hasEdit(const EditorModel& model) {
    const auto& clips = model.project().clips;
    return std::any_of(clips.begin(), clips.end(), [](const Clip& clip) { return clip.kind != ClipKind::audio; });
}

QString MagicPopover::placeholder(Kind kind, bool hasEdit) {
    const QString name = MagicAgent::displayName(kind);
    if (hasEdit)
        return QStringLiteral("Describe what to change, or leave this empty and ") + name +
               QStringLiteral(" will make the best video it can from your Media.");
    return QStringLiteral("Describe the video you want, or leave this empty and ") + name +
           QStringLiteral(" will make the best video it can from the clips and music in your Media.");
}

QString MagicPopover::localPlaceholder(bool hasEdit) {
    return hasEdit ? QStringLiteral("Describe what to change (length, pace, look, music, vertical), or leave this "
                                    "empty to improve the edit.")
                   : QStringLiteral("Describe the video you want (length, pace, look, music, vertical), or leave "
                                    "this empty for the best cut.");
}

// Claude has two possible apps: the desktop app when it is found, otherwise Claude Code.
// connectAgent(), rebuild() and makeCard() all go through here, so the failure shown belongs to
// the same app that Connect acts on.
AgentApp MagicPopover::agentApp(Kind kind) const {
    if (kind == Kind::chatgpt) return AgentApp::chatgpt;
    return connections_.claudeApp() ? AgentApp::claude : AgentApp::claudeCode;
}

// The first condition that holds wins, so the order matters. The confirmation stands ahead of the
// other checks until Continue clears justConnected_, and the rest follow the steps of setting up:
// install, finish in Claude, connect, command-line tool, form. The test for no kind has to come
// before the comparison with justConnected_, because two empty optionals compare equal.
MagicPopover::Content MagicPopover::contentFor(Tab tab) const {
    const std::optional<Kind> kind = kindOf(tab);
    if (!kind) return Content::localForm;
    if (justConnected_ == kind) return Content::isConnected;
    if (!ai_.isInstalled(*kind)) return Content::getTheApp;
    if (*kind == Kind::claude && stateIs(connections_, AgentApp::claude, AgentConnect::State::Kind::waiting))
        return Content::finishInClaude;
    if (!ai_.isConnected(*kind)) return Content::connect;
    if (!ai_.hasCommandLineTool(*kind)) return Content::openClaudeCode;
    return Content::agentForm;
}

void MagicPopover::rebuild(bool force) {
    const Tab tab = ai_.tab();
    const Content content = contentFor(tab);
    const bool edit = hasEdit(model_);
    // The failure under Connect follows the agent's app state.
    const bool failed = kindOf(tab) && content == Content::connect &&
                        stateIs(connections_, agentApp(*kindOf(tab)), AgentConnect::State::Kind::failed);
    // Everything that decides how a body is built has to be in this key, since an equal key keeps
    // the body as it is. For example, when the first video clip arrives while an agent's form is
    // open, edit goes from false to true, the key differs, and a form with the other title and
    // placeholder takes its place.
    const auto key = std::make_tuple(tab, content, edit, failed);
    const std::optional<Key> previous = shownKey_;
    // A second failure with another message leaves the key as it was, so the text is replaced in
    // the label already there. The reason under the local form is not part of the key either and
    // is brought up to date the same way.
    if (!force && shownKey_ == key) {
        if (parts_.failure && failed) {
            const auto it = connections_.states().find(agentApp(*kindOf(tab)));
            parts_.failure->setText(QString::fromStdString(it->second.message));
        }
        showLocalReason();
        return;
    }
    shownKey_ = key;
    shown_ = content;
    // Read before the body is hidden, because hiding it takes the focus out of it and the new box
    // could no longer tell that it should take over.
    const bool hadFocus = parts_.body && parts_.body->isAncestorOf(QApplication::focusWidget());
    if (parts_.body) {
        // Focus inside the content stays with the panel, not with whatever Tab would reach next.
        if (hadFocus) setFocus(Qt::OtherFocusReason);
        // The old body is hidden and kept, not deleted: this may be running inside the click of
        // one of its own buttons, such as Continue. It stays a child of the panel after leaving
        // the layout. previous has a value here, since a body exists only after an earlier pass
        // has set shownKey_.
        parts_.body->hide();
        stack_->removeWidget(parts_.body);
        kept_[*previous] = parts_;
    }
    // The make functions write straight into parts_, and other methods test its pointers to learn
    // what is on show. Leftovers of the old body would make showChoice() or showLocalReason() act
    // on hidden widgets.
    parts_ = {};
    if (const auto kept = kept_.find(key); kept != kept_.end()) {
        parts_ = kept->second;
        kept_.erase(kept);
        // While it was kept, this body was out of reach of the handlers for promptChanged and
        // choicesChanged, which only touch parts_. The prompt, the chips and the reason are
        // therefore caught up before it is shown.
        if (parts_.box && parts_.box->text() != ai_.prompt()) parts_.box->setText(ai_.prompt());
        showChoice();
        showLocalReason();
        stack_->addWidget(parts_.body);
        parts_.body->show();
        if (parts_.box && (hadFocus || isVisible())) parts_.box->field()->setFocus(Qt::OtherFocusReason);
        adjustSize();
        return;
    }
    // contentFor() gives localForm exactly when the tab has no kind, so kindOf(tab) has a value in
    // the other two branches.
    switch (content) {
    case Content::localForm: parts_.body = makeLocalForm(); break;
    case Content::agentForm: parts_.body = makeAgentForm(*kindOf(tab)); break;
    default: parts_.body = makeCard(*kindOf(tab), content); break;
    }
    parts_.body->setFixedWidth(panelWidth - 2 * padding);
    showLocalReason();
    stack_->addWidget(parts_.body);
    parts_.body->show();
    // A panel not yet on screen takes no focus here; showEvent() gives it to the box. Later the
    // box takes it at each swap.
    if (parts_.box && (hadFocus || isVisible())) parts_.box->field()->setFocus(Qt::OtherFocusReason);
    adjustSize();
}

QWidget* MagicPopover::makeHeader() {
    auto* row = plainBox(nullptr);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    parts_.formTitle = label(hasEdit(model_) ? QStringLiteral("What should change?") : QStringLiteral("What should it make?"),
                       interfaceFont(13, QFont::DemiBold), Palette::textColor(), row);
    parts_.formTitle->setObjectName(QStringLiteral("formTitle"));
    layout->addWidget(parts_.formTitle);
    layout->addStretch(1);
    parts_.ideas = new MenuIcon(QStringLiteral("lightbulb"), QStringLiteral("Ideas"), [this] { openIdeas(); }, row);
    parts_.history = new MenuIcon(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("History"), [this] { openHistory(); }, row);
    layout->addWidget(parts_.ideas);
    layout->addWidget(parts_.history);
    const auto& arguments = model_.arguments();
    // The body may be swapped before the delay is over, so the menu opens only if this very button
    // is still the one on show. The pointer is tested first: it is empty once the button is gone,
    // and then nothing of the panel is touched.
    if (std::find(arguments.begin(), arguments.end(), "--magic-history-menu") != arguments.end()) {
        QPointer<MenuIcon> button(parts_.history);
        options_.schedule(historyMenuDelay, [this, button] {
            if (button && button == parts_.history) openHistory();
        });
    }
    return row;
}

QMenu* MagicPopover::openIdeas() {
    if (!parts_.ideas) return nullptr;
    const bool edit = hasEdit(model_);
    // The chosen idea goes to the session's prompt, not to the box; the handler for promptChanged
    // carries it on into the box.
    QMenu* menu = makeIdeasMenu(ai_.tab() == Tab::local ? localIdeas(edit) : agentIdeas(edit),
                                [this](const QString& prompt) { ai_.setPrompt(prompt); }, this);
    popUpUnder(*menu, parts_.ideas);
    return menu;
}

QMenu* MagicPopover::openHistory() {
    if (!parts_.history) return nullptr;
    QMenu* menu = makeHistoryMenu(model_, [this](const QString& text) { ai_.setPrompt(text); }, this);
    popUpUnder(*menu, parts_.history);
    return menu;
}

// The box starts from the session's prompt and picks, so a draft carries over from one tab's form
// to another's. Both are set before the signals are connected, so filling the box does not write
// back to the session. It has no parent until the caller adds it to a layout.
PromptBox* MagicPopover::makeBox(const QString& placeholder, std::function<void()> submit) {
    parts_.box = new PromptBox(model_, ai_.prompt(), placeholder);
    parts_.box->setPicks(ai_.promptPicks());
    // Reads the box on show, and does nothing while parts_ is empty in the middle of a rebuild.
    const auto keepPicks = [this] {
        if (parts_.box) ai_.setPromptPicks(parts_.box->picks());
    };
    connect(parts_.box, &PromptBox::textChanged, this, [this, keepPicks](const QString& text) {
        // Written only when it differs, so text that came from the session is not sent back to it.
        // The picks are stored after the text in either case, because an edit can move them.
        if (text != ai_.prompt()) ai_.setPrompt(text);
        keepPicks();
    });
    connect(parts_.box, &PromptBox::picksChanged, this, keepPicks);
    connect(parts_.box, &PromptBox::submitted, this, std::move(submit));
    return parts_.box;
}

// Submitting from the box and the Make it button both end in sendLocal(). The reason label starts
// out empty and the notes start out shown; rebuild() calls showLocalReason() right after this to
// settle which of the two is seen.
QWidget* MagicPopover::makeLocalForm() {
    auto* form = plainBox(this);
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(makeHeader());
    rows->addSpacing(8);
    // The box is there with or without the model: the rule readers take many requests without it.
    rows->addWidget(makeBox(localPlaceholder(hasEdit(model_)), [this] { sendLocal(); }));
    // Under it, while the model can't be asked, the sentence that says why (showLocalReason).
    parts_.reason = label(QString(), interfaceFont(11), Palette::textFaintColor(), form);
    parts_.reason->setObjectName(QStringLiteral("localReason"));
    parts_.reason->setWordWrap(true);
    parts_.reason->setContentsMargins(0, 6, 0, 0);
    rows->addWidget(parts_.reason);
    rows->addSpacing(11);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    // The model's name and where it runs, only while it can be asked.
    parts_.localNotes = plainBox(form);
    auto* notes = new QVBoxLayout(parts_.localNotes);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->setSpacing(5);
    auto* named = new QHBoxLayout;
    named->setContentsMargins(2, 0, 0, 0);
    named->setSpacing(4);
    auto* symbol = new Glyph(QString::fromLatin1(MagicNoteView::localSymbol), 10, QFont::DemiBold, parts_.localNotes);
    symbol->setColor(Palette::textDimColor());
    named->addWidget(symbol);
    named->addWidget(
        label(QStringLiteral("Local model"), interfaceFont(11, QFont::Medium), Palette::textDimColor(), parts_.localNotes));
    named->addStretch(1);
    notes->addLayout(named);
    notes->addWidget(new PlanNote(QStringLiteral("On this computer"), parts_.localNotes));
    bottom->addWidget(parts_.localNotes);
    bottom->addStretch(1);
    parts_.primary = new PillButton(QStringLiteral("Make it"), true, false, [this] { sendLocal(); }, form);
    bottom->addWidget(parts_.primary, 0, Qt::AlignBottom);
    rows->addLayout(bottom);
    return form;
}

QWidget* MagicPopover::makeAgentForm(Kind kind) {
    auto* form = plainBox(this);
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(makeHeader());
    rows->addSpacing(8);
    rows->addWidget(makeBox(placeholder(kind, hasEdit(model_)), [this, kind] { sendToAgent(kind); }));
    rows->addSpacing(11);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->setSpacing(5);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(5);
    parts_.modelChip = new ModelChip(kind, form);
    parts_.effortChip = new EffortChip(kind, form);
    // Both chips hand over model and effort together, so whichever one is used, the session gets a
    // whole choice for this kind. The new choice returns to both chips through choicesChanged.
    const auto choose = [this, kind](const QString& model, const QString& effort) {
        ai_.choose(model.toStdString(), effort.toStdString(), kind);
    };
    connect(parts_.modelChip, &ModelChip::chosen, this, choose);
    connect(parts_.effortChip, &EffortChip::chosen, this, choose);
    chips->addWidget(parts_.modelChip);
    chips->addWidget(parts_.effortChip);
    chips->addStretch(1);
    notes->addLayout(chips);
    notes->addWidget(new PlanNote(QStringLiteral("Uses your ") + MagicAgent::displayName(kind) + QStringLiteral(" plan"), form));
    bottom->addLayout(notes);
    bottom->addStretch(1);
    parts_.primary = new PillButton(QStringLiteral("Make it"), true, false, [this, kind] { sendToAgent(kind); }, form);
    bottom->addWidget(parts_.primary, 0, Qt::AlignBottom);
    rows->addLayout(bottom);
    showChoice();
    // Tab order: the field, then the model chip, then the effort chip.
    setTabOrder(parts_.box->field(), parts_.modelChip);
    setTabOrder(parts_.modelChip, parts_.effortChip);
    return form;
}

// Does nothing on a card or the local form, which have no chips; the delayed call after
// choicesChanged may arrive when such a body has taken over. The kind is the chip's own, so the
// options belong to the form being filled.
void MagicPopover::showChoice() {
    if (!parts_.modelChip || !parts_.effortChip) return;
    const Kind kind = parts_.modelChip->kind();
    const AgentChoice choice{ai_.modelOptions(kind), ai_.chosenModel(kind), ai_.chosenEffort(kind), ai_.chosenModelName(kind)};
    parts_.modelChip->setChoice(choice);
    parts_.effortChip->setChoice(choice);
}

// Each case fills in the title, the text and the buttons, and the common part below lays them out
// under the logo. The title and text are also left in parts_, where contentTitle() and
// contentText() read them.
QWidget* MagicPopover::makeCard(Kind kind, Content content) {
    const QString name = MagicAgent::displayName(kind);
    const bool claude = kind == Kind::claude;
    auto* card = plainBox(this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(10, 6, 10, 6);
    rows->setSpacing(0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // What stands below the buttons: the failure message on the Connect card, and nothing on the
    // others.
    QWidget* under = nullptr;
    switch (content) {
    case Content::getTheApp:
        parts_.cardTitle = QStringLiteral("Get the ") + name + QStringLiteral(" app");
        parts_.cardText = claude ? QStringLiteral("Claude edits for you through the Claude app on this computer. Install it, then "
                                            "come back to connect.")
                           : QStringLiteral("ChatGPT edits for you through Codex in the ChatGPT app on this computer. "
                                            "Install it, then come back to connect.");
        parts_.primary = new PillButton(QStringLiteral("Download ") + name, true, false, [this, kind] { openDownloadPage(kind); }, card);
        buttons->addWidget(parts_.primary);
        break;
    case Content::finishInClaude:
        parts_.cardTitle = QStringLiteral("Finish in the Claude app");
        parts_.cardText = QStringLiteral("Claude is asking whether to add Lumivane. Click Install there and this updates by itself.");
        parts_.secondary = new PillButton(QStringLiteral("Cancel"), false, false, [this] {
            // Forgotten before the waiting is stopped, so that a change of states set off by
            // stopWaiting() is not taken for the end of a connection still wanted.
            connecting_.reset();
            connections_.stopWaiting();
        }, card);
        parts_.primary = new PillButton(QStringLiteral("Open Claude again"), false, false, [this] { connections_.reopenInClaude(); }, card);
        buttons->addWidget(parts_.secondary);
        buttons->addWidget(parts_.primary);
        break;
    case Content::connect: {
        parts_.cardTitle = QStringLiteral("Connect ") + name;
        parts_.cardText = claude ? QStringLiteral("Let Claude edit for you, with your Claude plan. Nothing is shared until you ask "
                                            "it to make an edit.")
                           : QStringLiteral("Let ChatGPT edit for you, with your ChatGPT plan. It works through Codex in the "
                                            "ChatGPT app.");
        auto* column = new QVBoxLayout;
        column->setSpacing(7);
        parts_.primary = new PillButton(QStringLiteral("Connect ") + name, true, false, [this, kind] { connectAgent(kind); }, card);
        column->addWidget(parts_.primary, 0, Qt::AlignHCenter);
        column->addWidget(label(QStringLiteral("No API key needed"), interfaceFont(10.5), Palette::textFaintColor(), card), 0,
                          Qt::AlignHCenter);
        buttons->addLayout(column);
        const auto it = connections_.states().find(agentApp(kind));
        // The same test as in rebuild(), where it is part of the key, so a card made without the
        // label is replaced once a failure comes up.
        if (it != connections_.states().end() && it->second.kind == AgentConnect::State::Kind::failed) {
            parts_.failure = label(QString::fromStdString(it->second.message), interfaceFont(11), QColor(0xE5, 0x73, 0x5C), card);
            parts_.failure->setObjectName(QStringLiteral("connectFailure"));
            parts_.failure->setAlignment(Qt::AlignHCenter);
            parts_.failure->setWordWrap(true);
            under = parts_.failure;
        }
        break;
    }
    case Content::openClaudeCode:
        if (claude) {
            parts_.cardTitle = QStringLiteral("Open Claude Code once");
            parts_.cardText = QStringLiteral("Magic uses Claude Code, which comes with the Claude app. Open the Claude app's "
                                       "Code tab once, then come back.");
            parts_.primary = new PillButton(QStringLiteral("Open Claude"), true, false, [this] { openClaude(); }, card);
        } else {
            parts_.cardTitle = QStringLiteral("Install Codex once");
            parts_.cardText = QStringLiteral("Magic uses Codex's command-line tool, codex. Install it, then come back.");
            parts_.primary = new PillButton(QStringLiteral("Download ChatGPT"), true, false,
                                      [this] { openDownloadPage(Kind::chatgpt); }, card);
        }
        buttons->addWidget(parts_.primary);
        break;
    case Content::isConnected:
        parts_.cardTitle = name + QStringLiteral(" is connected");
        parts_.cardText = claude ? QStringLiteral("Tell it what to make. You can disconnect any time in AI Agents.")
                           : QStringLiteral("Tell it what to make. To edit from the ChatGPT app as well, quit and reopen it once.");
        parts_.primary = new PillButton(QStringLiteral("Continue"), true, false, [this] {
            // With this cleared, contentFor() goes on to its later checks: the form if all is in
            // place, or the card for the command-line tool if that is still lacking.
            justConnected_.reset();
            rebuild();
        }, card);
        buttons->addWidget(parts_.primary);
        break;
    default: break;
    }
    buttons->addStretch(1);

    rows->addWidget(new AppLogo(kind, 36, &connections_, card), 0, Qt::AlignHCenter);
    rows->addSpacing(9);
    auto* title = label(parts_.cardTitle, interfaceFont(13, QFont::DemiBold), Palette::textColor(), card);
    title->setObjectName(QStringLiteral("cardTitle"));
    rows->addWidget(title, 0, Qt::AlignHCenter);
    rows->addSpacing(4);
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("cardText"));
    text->setTextFormat(Qt::RichText);
    const int line = QFontMetrics(interfaceFont(11.5)).lineSpacing() + 2;
    // The wrapping text is rich text only to set its line height, the font's spacing plus 2: a
    // spacing of 15 gives 17px. The words are escaped, so they still read literally.
    text->setText(QStringLiteral("<div style=\"line-height:%1px\" align=\"center\">").arg(line) + parts_.cardText.toHtmlEscaped() +
                  QStringLiteral("</div>"));
    text->setFont(interfaceFont(11.5));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    tint(*text, Palette::textDimColor());
    rows->addWidget(text);
    rows->addSpacing(12);
    rows->addLayout(buttons);
    if (under) {
        rows->addSpacing(6);
        rows->addWidget(under);
    }
    return card;
}

// The form title exists only on the two forms; on a card the pointer is null and the card's own
// title is given.
QString MagicPopover::contentTitle() const { return parts_.formTitle ? parts_.formTitle->text() : parts_.cardTitle; }

QString MagicPopover::contentText() const { return parts_.cardText; }

// What is needed from the panel is taken before close_(): references to the editor and the
// session, and a copy of the hook. Nothing after that call reads a member, so the rest does not
// depend on the panel still being there.
void MagicPopover::sendLocal() {
    EditorModel& editor = model_;
    MagicAgent& ai = ai_;
    const auto hook = localRequestHook();
    close_();
    // The picks are copied and the text is read before the prompt is cleared, as both belong to
    // the draft that clearing ends.
    std::vector<MagicMention::Picked> picks = ai.promptPicks();
    const QString request = MagicMention::trimmed(ai.prompt(), picks);
    ai.setPrompt(QString());
    editor.recordMagicRequest(request.toStdString(), Tab::local);
    // Without a hook the request is still recorded in the history and the prompt cleared, and
    // nothing else runs.
    if (hook) hook(request, picks, editor);
}

void MagicPopover::sendToAgent(Kind kind) {
    EditorModel& editor = model_;
    MagicAgent& ai = ai_;
    close_();
    const QString request = ai.prompt();
    const auto startAgent = options_.startAgent;
    // An empty prompt is recorded and started like any other, since the placeholder offers to
    // leave it empty. The record is made before the agent starts, under the tab that matches the
    // kind.
    editor.recordMagicRequest(request.toStdString(), kind == Kind::claude ? Tab::claude : Tab::chatgpt);
    startAgent(request, kind, editor);
    ai.setPrompt(QString());
}

void MagicPopover::connectAgent(Kind kind) {
    // Set before the server is touched, because enabling it can reach watchUsable() through
    // enabledChanged, and a kind that becomes usable at that point must be recognised as the one
    // being connected.
    connecting_ = kind;
    if (!server_.enabled()) {
        server_.setEnabled(true);
        server_.applyEnabled();
    }
    const AgentApp app = agentApp(kind);
    // An app that is connected already needs no new connection, so the confirmation is shown at
    // once. Otherwise the outcome comes later, through statesChanged and watchUsable().
    if (stateIs(connections_, app, AgentConnect::State::Kind::connected)) {
        connections_.refresh();
        justConnected_ = kind;
        connecting_.reset();
        rebuild();
        return;
    }
    connections_.connect(app);
}

// Only a change in the set of usable kinds can complete a connection. The rebuild afterwards runs
// in either case, because a state such as waiting or failed changes the card without changing that
// set.
void MagicPopover::watchUsable() {
    const std::vector<Kind> now = ai_.usableKinds();
    if (now != usable_) {
        usable_ = now;
        connectionsChanged(now);
    }
    rebuild();
}

// With connecting_ at Claude and the usable kinds going from ChatGPT alone to both, Claude is
// found in ready, moves to justConnected_, and its confirmation card appears. If some other kind
// became ready, connecting_ stays and the wait goes on.
void MagicPopover::connectionsChanged(const std::vector<Kind>& ready) {
    if (connecting_ && std::find(ready.begin(), ready.end(), *connecting_) != ready.end()) {
        justConnected_ = connecting_;
        connecting_.reset();
    }
    rebuild();
}

void MagicPopover::openDownloadPage(Kind kind) {
    DesktopOpener::open(QUrl(QString::fromLatin1(kind == Kind::claude ? claudeDownloadPage : chatgptDownloadPage)));
}

void MagicPopover::openClaude() {
    // The app is looked up again at the click; if it is not found, nothing is started.
    if (const auto app = connections_.claudeApp()) options_.startApp(*app);
}

// Shows either the reason or the notes with the model's name, never both. Visibility is asked
// relative to the body, because a plain isVisible() is false for as long as the panel is off
// screen and the early return would then miss.
void MagicPopover::showLocalReason() {
    if (!parts_.reason) return;
    const QString reason = localReason_ ? QString::fromStdString(*localReason_) : QString();
    if (parts_.reason->text() == reason && parts_.reason->isVisibleTo(parts_.body) == localReason_.has_value()) return;
    parts_.reason->setText(reason);
    parts_.reason->setVisible(localReason_.has_value());
    parts_.localNotes->setVisible(!localReason_);
    adjustSize();
}

// Two steps: the quick check settles the form at once, and only if it finds no obstacle does the
// probe run as a task. Until the probe answers, the model counts as available, and a reason left
// from an earlier showing is gone.
void MagicPopover::probeLocal() {
    localReason_ = options_.localOffNow();
    rebuild();
    if (localReason_) return;
    tasks_.start(options_.localProbe(), [this](std::optional<std::string> reason) {
        localReason_ = std::move(reason);
        rebuild();
    });
}

// The states and the local model are looked at afresh each time the panel is shown, so an app
// installed or a model stopped in the meantime is noticed. The focus comes last, since
// probeLocal() may have swapped the body; a card has no box to give it to.
void MagicPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connections_.refresh();
    probeLocal();
    if (parts_.box) parts_.box->field()->setFocus(Qt::OtherFocusReason);
}

void MagicPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

}  // namespace lumivane
