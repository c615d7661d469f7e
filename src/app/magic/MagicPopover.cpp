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

constexpr std::chrono::milliseconds historyMenuDelay{1200};

void tint(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QLabel* label(const QString& text, QFont font, const QColor& color, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    made->setTextFormat(Qt::PlainText);
    made->setFont(std::move(font));
    tint(*made, color);
    return made;
}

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

std::function<void(const QString&, EditorModel&)>& MagicPopover::localRequestHook() {
    static std::function<void(const QString&, EditorModel&)> hook;
    return hook;
}

MagicPopover::MagicPopover(EditorModel& model, MagicAgent& ai, AgentConnect& connections, MCPServer& server,
                           std::function<void()> close, Options options, QWidget* parent)
    : QWidget(parent), model_(model), ai_(ai), connections_(connections), server_(server), close_(std::move(close)),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("magicPopoverPanel"));
    setFixedWidth(panelWidth);
    if (!options_.localOffNow)
        options_.localOffNow = [this]() -> std::optional<std::string> {
            const auto endpoint = ModelEndpoint::fromPreferences(model_.preferences());
            if (!endpoint || !ModelEndpoint::isLoopback(endpoint->address)) return std::string(LocalBrain::offSentence);
            return std::nullopt;
        };
    if (!options_.localProbe)
        options_.localProbe = [this] {
            return LocalBrain::unavailableReason(ModelEndpoint::fromPreferences(model_.preferences()));
        };
    if (!options_.schedule)
        options_.schedule = [this](std::chrono::milliseconds delay, std::function<void()> step) {
            QTimer::singleShot(delay, this, std::move(step));
        };
    if (!options_.startAgent)
        options_.startAgent = [this](const QString& request, Kind kind, EditorModel& editor) {
            ai_.start(request, kind, editor);
        };
    if (!options_.startApp)
        options_.startApp = [](const std::filesystem::path& program) {
            QProcess::startDetached(QString::fromStdString(program.string()), {});
        };

    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(padding, padding, padding, padding);
    stack_->setSpacing(12);
    stack_->setSizeConstraint(QLayout::SetFixedSize);
    tabs_ = new AITabs(&connections_, this);
    tabs_->setFixedWidth(panelWidth - 2 * padding);
    tabs_->setSelection(ai_.tab());
    stack_->addWidget(tabs_);
    connect(tabs_, &AITabs::selected, this, [this](Tab tab) { ai_.setTab(tab); });

    localReason_ = options_.localOffNow();
    usable_ = ai_.usableKinds();

    connect(&ai_, &MagicAgent::tabChanged, this, [this] {
        tabs_->setSelection(ai_.tab());
        rebuild();
    });
    connect(&ai_, &MagicAgent::promptChanged, this, [this] {
        if (box_ && box_->text() != ai_.prompt()) box_->setText(ai_.prompt());
    });
    connect(&ai_, &MagicAgent::choicesChanged, this, [this] {
        // The session announces before it stores: the chips read the choice once it is stored.
        QTimer::singleShot(0, this, [this] { showChoice(); });
    });
    connect(&connections_, &AgentConnect::statesChanged, this, [this] { watchUsable(); });
    connect(&server_, &MCPServer::enabledChanged, this, [this] { watchUsable(); });
    connect(&model_, &EditorModel::projectChanged, this, [this] { rebuild(); });
    rebuild(true);
}

MagicPopover::~MagicPopover() = default;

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

AgentApp MagicPopover::agentApp(Kind kind) const {
    if (kind == Kind::chatgpt) return AgentApp::chatgpt;
    return connections_.claudeApp() ? AgentApp::claude : AgentApp::claudeCode;
}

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
    const auto key = std::make_tuple(tab, content, edit, tab == Tab::local ? localReason_.has_value() : failed);
    if (!force && shownKey_ == key) {
        if (failure_ && failed) {
            const auto it = connections_.states().find(agentApp(*kindOf(tab)));
            failure_->setText(QString::fromStdString(it->second.message));
        }
        return;
    }
    shownKey_ = key;
    shown_ = content;
    const bool hadFocus = body_ && body_->isAncestorOf(QApplication::focusWidget());
    box_ = nullptr;
    modelChip_ = nullptr;
    effortChip_ = nullptr;
    ideas_ = history_ = nullptr;
    primary_ = secondary_ = nullptr;
    formTitle_ = failure_ = reason_ = nullptr;
    cardTitle_.clear();
    cardText_.clear();
    if (body_) {
        stack_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    switch (content) {
    case Content::localForm: body_ = makeLocalForm(); break;
    case Content::agentForm: body_ = makeAgentForm(*kindOf(tab)); break;
    default: body_ = makeCard(*kindOf(tab), content); break;
    }
    body_->setFixedWidth(panelWidth - 2 * padding);
    stack_->addWidget(body_);
    body_->show();
    if (box_ && (hadFocus || isVisible())) box_->field()->setFocus(Qt::OtherFocusReason);
    adjustSize();
}

QWidget* MagicPopover::makeHeader(bool local, std::optional<Kind> kind) {
    auto* row = plainBox(nullptr);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    formTitle_ = label(hasEdit(model_) ? QStringLiteral("What should change?") : QStringLiteral("What should it make?"),
                       interfaceFont(13, QFont::DemiBold), Palette::textColor(), row);
    formTitle_->setObjectName(QStringLiteral("formTitle"));
    layout->addWidget(formTitle_);
    layout->addStretch(1);
    if (local && localReason_) return row;
    (void)kind;
    ideas_ = new MenuIcon(QStringLiteral("lightbulb"), QStringLiteral("Ideas"), [this] { openIdeas(); }, row);
    history_ = new MenuIcon(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("History"), [this] { openHistory(); }, row);
    layout->addWidget(ideas_);
    layout->addWidget(history_);
    const auto& arguments = model_.arguments();
    if (std::find(arguments.begin(), arguments.end(), "--magic-history-menu") != arguments.end()) {
        QPointer<MenuIcon> button(history_);
        options_.schedule(historyMenuDelay, [this, button] {
            if (button && button == history_) openHistory();
        });
    }
    return row;
}

QMenu* MagicPopover::openIdeas() {
    if (!ideas_) return nullptr;
    const bool edit = hasEdit(model_);
    QMenu* menu = makeIdeasMenu(ai_.tab() == Tab::local ? localIdeas(edit) : agentIdeas(edit),
                                [this](const QString& prompt) { ai_.setPrompt(prompt); }, this);
    popUpUnder(*menu, ideas_);
    return menu;
}

QMenu* MagicPopover::openHistory() {
    if (!history_) return nullptr;
    QMenu* menu = makeHistoryMenu(model_, [this](const QString& text) { ai_.setPrompt(text); }, this);
    popUpUnder(*menu, history_);
    return menu;
}

PromptBox* MagicPopover::makeBox(const QString& placeholder, std::function<void()> submit) {
    box_ = new PromptBox(model_, ai_.prompt(), placeholder);
    connect(box_, &PromptBox::textChanged, this, [this](const QString& text) {
        if (text != ai_.prompt()) ai_.setPrompt(text);
    });
    connect(box_, &PromptBox::submitted, this, std::move(submit));
    return box_;
}

QWidget* MagicPopover::makeLocalForm() {
    auto* form = plainBox(this);
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(makeHeader(true, std::nullopt));
    rows->addSpacing(8);
    if (localReason_) {
        reason_ = label(QString::fromStdString(*localReason_), interfaceFont(11), Palette::textFaintColor(), form);
        reason_->setObjectName(QStringLiteral("localReason"));
        reason_->setWordWrap(true);
        rows->addWidget(reason_);
    } else {
        rows->addWidget(makeBox(localPlaceholder(hasEdit(model_)), [this] { sendLocal(); }));
    }
    rows->addSpacing(11);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    if (!localReason_) {
        auto* notes = new QVBoxLayout;
        notes->setSpacing(5);
        auto* named = new QHBoxLayout;
        named->setContentsMargins(2, 0, 0, 0);
        named->setSpacing(4);
        auto* symbol = new Glyph(QString::fromLatin1(MagicNoteView::localSymbol), 10, QFont::DemiBold, form);
        symbol->setColor(Palette::textDimColor());
        named->addWidget(symbol);
        named->addWidget(label(QStringLiteral("Local model"), interfaceFont(11, QFont::Medium), Palette::textDimColor(), form));
        named->addStretch(1);
        notes->addLayout(named);
        notes->addWidget(new PlanNote(QStringLiteral("On this computer"), form));
        bottom->addLayout(notes);
    }
    bottom->addStretch(1);
    primary_ = new PillButton(QStringLiteral("Make it"), true, false, [this] { sendLocal(); }, form);
    bottom->addWidget(primary_, 0, Qt::AlignBottom);
    rows->addLayout(bottom);
    return form;
}

QWidget* MagicPopover::makeAgentForm(Kind kind) {
    auto* form = plainBox(this);
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(makeHeader(false, kind));
    rows->addSpacing(8);
    rows->addWidget(makeBox(placeholder(kind, hasEdit(model_)), [this, kind] { sendToAgent(kind); }));
    rows->addSpacing(11);

    auto* bottom = new QHBoxLayout;
    auto* notes = new QVBoxLayout;
    notes->setSpacing(5);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(5);
    modelChip_ = new ModelChip(kind, form);
    effortChip_ = new EffortChip(kind, form);
    const auto choose = [this, kind](const QString& model, const QString& effort) {
        ai_.choose(model.toStdString(), effort.toStdString(), kind);
    };
    connect(modelChip_, &ModelChip::chosen, this, choose);
    connect(effortChip_, &EffortChip::chosen, this, choose);
    chips->addWidget(modelChip_);
    chips->addWidget(effortChip_);
    chips->addStretch(1);
    notes->addLayout(chips);
    notes->addWidget(new PlanNote(QStringLiteral("Uses your ") + MagicAgent::displayName(kind) + QStringLiteral(" plan"), form));
    bottom->addLayout(notes);
    bottom->addStretch(1);
    primary_ = new PillButton(QStringLiteral("Make it"), true, false, [this, kind] { sendToAgent(kind); }, form);
    bottom->addWidget(primary_, 0, Qt::AlignBottom);
    rows->addLayout(bottom);
    showChoice();
    // Tab order: the field, then the model chip, then the effort chip.
    setTabOrder(box_->field(), modelChip_);
    setTabOrder(modelChip_, effortChip_);
    return form;
}

void MagicPopover::showChoice() {
    if (!modelChip_ || !effortChip_) return;
    const Kind kind = modelChip_->kind();
    const AgentChoice choice{ai_.modelOptions(kind), ai_.chosenModel(kind), ai_.chosenEffort(kind), ai_.chosenModelName(kind)};
    modelChip_->setChoice(choice);
    effortChip_->setChoice(choice);
}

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
    QWidget* under = nullptr;
    switch (content) {
    case Content::getTheApp:
        cardTitle_ = QStringLiteral("Get the ") + name + QStringLiteral(" app");
        cardText_ = claude ? QStringLiteral("Claude edits for you through the Claude app on this computer. Install it, then "
                                            "come back to connect.")
                           : QStringLiteral("ChatGPT edits for you through Codex in the ChatGPT app on this computer. "
                                            "Install it, then come back to connect.");
        primary_ = new PillButton(QStringLiteral("Download ") + name, true, false, [this, kind] { openDownloadPage(kind); }, card);
        buttons->addWidget(primary_);
        break;
    case Content::finishInClaude:
        cardTitle_ = QStringLiteral("Finish in the Claude app");
        cardText_ = QStringLiteral("Claude is asking whether to add Lumivane. Click Install there and this updates by itself.");
        secondary_ = new PillButton(QStringLiteral("Cancel"), false, false, [this] {
            connecting_.reset();
            connections_.stopWaiting();
        }, card);
        primary_ = new PillButton(QStringLiteral("Open Claude again"), false, false, [this] { connections_.reopenInClaude(); }, card);
        buttons->addWidget(secondary_);
        buttons->addWidget(primary_);
        break;
    case Content::connect: {
        cardTitle_ = QStringLiteral("Connect ") + name;
        cardText_ = claude ? QStringLiteral("Let Claude edit for you, with your Claude plan. Nothing is shared until you ask "
                                            "it to make an edit.")
                           : QStringLiteral("Let ChatGPT edit for you, with your ChatGPT plan. It works through Codex in the "
                                            "ChatGPT app.");
        auto* column = new QVBoxLayout;
        column->setSpacing(7);
        primary_ = new PillButton(QStringLiteral("Connect ") + name, true, false, [this, kind] { connectAgent(kind); }, card);
        column->addWidget(primary_, 0, Qt::AlignHCenter);
        column->addWidget(label(QStringLiteral("No API key needed"), interfaceFont(10.5), Palette::textFaintColor(), card), 0,
                          Qt::AlignHCenter);
        buttons->addLayout(column);
        const auto it = connections_.states().find(agentApp(kind));
        if (it != connections_.states().end() && it->second.kind == AgentConnect::State::Kind::failed) {
            failure_ = label(QString::fromStdString(it->second.message), interfaceFont(11), QColor(0xE5, 0x73, 0x5C), card);
            failure_->setObjectName(QStringLiteral("connectFailure"));
            failure_->setAlignment(Qt::AlignHCenter);
            failure_->setWordWrap(true);
            under = failure_;
        }
        break;
    }
    case Content::openClaudeCode:
        if (claude) {
            cardTitle_ = QStringLiteral("Open Claude Code once");
            cardText_ = QStringLiteral("Magic uses Claude Code, which comes with the Claude app. Open the Claude app's "
                                       "Code tab once, then come back.");
            primary_ = new PillButton(QStringLiteral("Open Claude"), true, false, [this] { openClaude(); }, card);
        } else {
            cardTitle_ = QStringLiteral("Install Codex once");
            cardText_ = QStringLiteral("Magic uses Codex's command-line tool, codex. Install it, then come back.");
            primary_ = new PillButton(QStringLiteral("Download ChatGPT"), true, false,
                                      [this] { openDownloadPage(Kind::chatgpt); }, card);
        }
        buttons->addWidget(primary_);
        break;
    case Content::isConnected:
        cardTitle_ = name + QStringLiteral(" is connected");
        cardText_ = claude ? QStringLiteral("Tell it what to make. You can disconnect any time in AI Agents.")
                           : QStringLiteral("Tell it what to make. To edit from the ChatGPT app as well, quit and reopen it once.");
        primary_ = new PillButton(QStringLiteral("Continue"), true, false, [this] {
            justConnected_.reset();
            rebuild();
        }, card);
        buttons->addWidget(primary_);
        break;
    default: break;
    }
    buttons->addStretch(1);

    rows->addWidget(new AppLogo(kind, 36, &connections_, card), 0, Qt::AlignHCenter);
    rows->addSpacing(9);
    auto* title = label(cardTitle_, interfaceFont(13, QFont::DemiBold), Palette::textColor(), card);
    title->setObjectName(QStringLiteral("cardTitle"));
    rows->addWidget(title, 0, Qt::AlignHCenter);
    rows->addSpacing(4);
    auto* text = new QLabel(card);
    text->setObjectName(QStringLiteral("cardText"));
    text->setTextFormat(Qt::RichText);
    const int line = QFontMetrics(interfaceFont(11.5)).lineSpacing() + 2;
    text->setText(QStringLiteral("<div style=\"line-height:%1px\" align=\"center\">").arg(line) + cardText_.toHtmlEscaped() +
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

QString MagicPopover::contentTitle() const { return formTitle_ ? formTitle_->text() : cardTitle_; }

QString MagicPopover::contentText() const { return cardText_; }

void MagicPopover::sendLocal() {
    EditorModel& editor = model_;
    MagicAgent& ai = ai_;
    const auto hook = localRequestHook();
    close_();
    const QString request = ai.prompt().trimmed();
    ai.setPrompt(QString());
    editor.recordMagicRequest(request.toStdString(), Tab::local);
    if (hook) hook(request, editor);
}

void MagicPopover::sendToAgent(Kind kind) {
    EditorModel& editor = model_;
    MagicAgent& ai = ai_;
    close_();
    const QString request = ai.prompt();
    const auto startAgent = options_.startAgent;
    editor.recordMagicRequest(request.toStdString(), kind == Kind::claude ? Tab::claude : Tab::chatgpt);
    startAgent(request, kind, editor);
    ai.setPrompt(QString());
}

void MagicPopover::connectAgent(Kind kind) {
    connecting_ = kind;
    if (!server_.enabled()) {
        server_.setEnabled(true);
        server_.applyEnabled();
    }
    const AgentApp app = agentApp(kind);
    if (stateIs(connections_, app, AgentConnect::State::Kind::connected)) {
        connections_.refresh();
        justConnected_ = kind;
        connecting_.reset();
        rebuild();
        return;
    }
    connections_.connect(app);
}

void MagicPopover::watchUsable() {
    const std::vector<Kind> now = ai_.usableKinds();
    if (now != usable_) {
        usable_ = now;
        connectionsChanged(now);
    }
    rebuild();
}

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
    if (const auto app = connections_.claudeApp()) options_.startApp(*app);
}

void MagicPopover::probeLocal() {
    localReason_ = options_.localOffNow();
    rebuild();
    if (localReason_) return;
    tasks_.start(options_.localProbe(), [this](std::optional<std::string> reason) {
        localReason_ = std::move(reason);
        rebuild();
    });
}

void MagicPopover::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connections_.refresh();
    probeLocal();
    if (box_) box_->field()->setFocus(Qt::OtherFocusReason);
}

void MagicPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

}  // namespace lumivane
