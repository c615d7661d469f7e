/*
 * Lays out the Magic tab and keeps it in step with the tool server, the app connections and the
 * preferences. Clicks go out to those objects, and their signals come back to three refresh
 * methods: refreshServer adjusts existing widgets, while refreshApps and refreshWorking empty a
 * layout and build its contents anew. A timer also drives refreshWorking, because clients leave
 * the list merely by time passing. Pointers to app rows are therefore good only until the next
 * refreshApps.
 */
#include "settings/window/MagicSettings.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "agents/tools/AgentColor.h"
#include "platform/desktop/DesktopOpener.h"
#include "platform/prefs/Preferences.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "settings/window/AppRow.h"
#include "settings/window/LocalModelRow.h"
#include "settings/window/OwnAgentRow.h"
#include "settings/window/SectionLabel.h"
#include "settings/window/SettingsCard.h"
#include "settings/window/SettingsText.h"
#include "settings/window/SwitchToggle.h"
#include "settings/window/ToggleRow.h"

namespace lumivane {

namespace {

constexpr auto agentsOnNote = "On: connected apps can edit here, with their own cursor, and every change can be "
                              "undone. Only apps on this computer can reach Lumivane.";
constexpr auto agentsOffNote = "Off: no app can reach Lumivane, and Magic only makes quick cuts on this computer.";

// A dot in the agent's colour and its name.
QWidget* workingEntry(const std::string& name) {
    auto* entry = new QWidget;
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    class Dot : public QWidget {
    public:
        explicit Dot(QColor color) : color_(color) { setFixedSize(7, 7); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color_);
            painter.drawEllipse(QRectF(rect()));
        }

    private:
        QColor color_;
    };
    row->addWidget(new Dot(agentColor(name)));
    row->addWidget(new SettingsText(QString::fromStdString(name), 11.5, QFont::Medium, &Palette::textColor));
    return entry;
}

// An indented hairline between app rows, starting where the texts start.
QWidget* indentedHairline() {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(58, 0, 0, 0);
    row->addWidget(new Hairline);
    return holder;
}

}  // namespace

MagicSettings::MagicSettings(MCPServer& server, AgentConnect& connect, Preferences& preferences, QWidget* parent)
    : QWidget(parent), server_(server), connect_(connect), preferences_(preferences) {
    auto* column = addScrollingColumn(*this, QMargins(24, 16, 24, 16), 22);

    // Adds a titled stack to the column and returns it for the caller to fill. It captures locals
    // by reference, so it may be used only within this constructor.
    const auto section = [&](const QString& title) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(8);
        stack->addWidget(new SectionLabel(title));
        column->addLayout(stack);
        return stack;
    };

    // Magic
    auto* magic = section(QStringLiteral("Magic"));
    auto* magicCard = new SettingsCard(9);
    const bool enabled = preferences.boolValue("magicEnabled").value_or(true);
    enable_ = new ToggleRow(QStringLiteral("Enable Magic"),
                            QStringLiteral("Magic makes an edit for you: a quick cut on this computer, or one Claude or "
                                           "ChatGPT works out from what you ask. Off hides the Magic button."),
                            enabled, false);
    showWork_ = new ToggleRow(QStringLiteral("Show Magic at work"),
                              QStringLiteral("Watch the cursors make the edit. Off, the edit appears at once, as one "
                                             "step you can undo."),
                              preferences.boolValue("magicShowWork").value_or(true), false);
    // Turning Magic off only makes this row inactive; its own stored choice is left alone and
    // applies again when Magic is turned back on.
    showWork_->setActive(enabled);
    local_ = new LocalModelRow(preferences);
    magicCard->rows()->addWidget(enable_);
    magicCard->rows()->addWidget(new Hairline);
    magicCard->rows()->addWidget(showWork_);
    magicCard->rows()->addWidget(new Hairline);
    magicCard->rows()->addWidget(local_);
    magic->addWidget(magicCard);
    QObject::connect(enable_->toggle(), &SwitchToggle::toggled, this, [this](bool on) {
        preferences_.set("magicEnabled", on);
        showWork_->setActive(on);
    });
    QObject::connect(showWork_->toggle(), &SwitchToggle::toggled, this,
                     [this](bool on) { preferences_.set("magicShowWork", on); });

    // AI apps
    auto* apps = section(QStringLiteral("AI apps"));
    auto* appsCard = new SettingsCard(9);
    // Keeps the card's inner layout, not the card, since refreshApps clears and refills just that
    // layout.
    appsCard_ = appsCard->rows();
    apps->addWidget(appsCard);
    auto* appsNote = new SettingsText(QStringLiteral("Connected apps use your own Claude or ChatGPT plan; no API key "
                                                     "needed. Disconnecting stops Lumivane answering that app, for Magic "
                                                     "and for edits you ask for in the app."),
                                      11, QFont::Normal, &Palette::textFaintColor);
    appsNote->setWrapping(true);
    apps->addWidget(appsNote);

    // Editing from other apps
    auto* others = section(QStringLiteral("Editing from other apps"));
    // The note is left empty here; the refreshServer call at the end of the constructor fills it
    // to match the server's state.
    agents_ = new ToggleRow(QStringLiteral("Let AI apps edit in Lumivane"), QString(), server.enabled(), true);
    others->addWidget(agents_);
    own_ = new OwnAgentRow;
    others->addWidget(own_);
    problem_ = new SettingsText(QString(), 11.5, QFont::Normal, &AppRow::warningColor);
    problem_->setWrapping(true);
    others->addWidget(problem_);
    working_ = new QWidget;
    others->addWidget(working_);
    // Constructing the layout with working_ as parent installs it there, so refreshWorking can
    // reach it through working_->layout() without a field of its own.
    new QHBoxLayout(working_);
    working_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);

    // The comparison keeps a switch that merely catches up with the server from setting the same
    // state on it again.
    QObject::connect(agents_->toggle(), &SwitchToggle::toggled, this, [this](bool on) {
        if (server_.enabled() != on) server_.setEnabled(on);
    });
    QObject::connect(&server_, &MCPServer::enabledChanged, this, &MagicSettings::refreshServer);
    QObject::connect(&server_, &MCPServer::problemChanged, this, &MagicSettings::refreshServer);
    QObject::connect(&server_, &MCPServer::clientsChanged, this, &MagicSettings::refreshWorking);
    QObject::connect(&connect_, &AgentConnect::statesChanged, this, &MagicSettings::refreshApps);
    // The person may have installed or changed an app while away from this window. A hidden tab
    // skips this check because showEvent refreshes it when it appears.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) connect_.refresh();
    });
    // No signal marks the moment a client becomes 60 s old, so the list is looked at again every 5
    // s. A quiet client thus disappears between roughly 60 and 65 s after it was last seen.
    auto* tick = new QTimer(this);
    tick->setInterval(5000);
    QObject::connect(tick, &QTimer::timeout, this, &MagicSettings::refreshWorking);
    tick->start();

    // These run last because they use the widgets and layouts made above; called earlier, they
    // would read pointers not yet set.
    refreshServer();
    refreshApps();
    refreshWorking();
}

// Claude Code is left out only when its state is known to be missing. With no entry for it yet, it
// is listed, and refreshApps shows it as ready.
std::vector<AgentApp> MagicSettings::agentApps() const {
    std::vector<AgentApp> listed{AgentApp::claude, AgentApp::chatgpt};
    const auto& states = connect_.states();
    const auto code = states.find(AgentApp::claudeCode);
    if (code == states.end() || code->second.kind != AgentConnect::State::Kind::missing)
        listed.push_back(AgentApp::claudeCode);
    return listed;
}

// Returns null for an app that isn't listed at the moment.
AppRow* MagicSettings::appRow(AgentApp app) const {
    const auto found = appRows_.find(app);
    return found == appRows_.end() ? nullptr : found->second;
}

// The server goes on first, since a connected app has nothing to talk to while it is off. The
// operation is noted before it starts, so that retryApp knows what to repeat if it fails.
void MagicSettings::connectApp(AgentApp app) {
    if (!server_.enabled()) server_.setEnabled(true);
    lastWasDisconnect_[app] = false;
    connect_.connect(app);
}

// Unlike connecting, this leaves the server's switch alone: other apps may still be using it.
void MagicSettings::disconnectApp(AgentApp app) {
    lastWasDisconnect_[app] = true;
    connect_.disconnect(app);
}

// An app with no noted operation gets false from the map's operator[], so its retry is a connect.
void MagicSettings::retryApp(AgentApp app) {
    // Retry what failed; agent editing stays as it is.
    if (lastWasDisconnect_[app]) connect_.disconnect(app);
    else connect_.connect(app);
}

// Rebuilds every row from the current states. takeAt hands over the layout item but not its
// widget, so the two are disposed of separately. The widget is hidden at once and deleted later:
// if a click in a row leads here, its button must outlive its own handler.
void MagicSettings::refreshApps() {
    while (QLayoutItem* item = appsCard_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before the loop because the old pointers are about to dangle, and because an empty
    // map marks the first row below.
    appRows_.clear();
    // Both must hold: the person disconnected Claude here, and the extension is still found in the
    // Claude app. Either one alone is an ordinary state.
    const bool claudeStillInstalled =
        preferences_.boolValue("claudeAppDisconnected").value_or(false) && connect_.claudeDesktopConnected();
    for (const AgentApp app : agentApps()) {
        // An app without an entry is drawn as ready, so it offers Connect instead of having no
        // row.
        const auto found = connect_.states().find(app);
        const AgentConnect::State state =
            found == connect_.states().end() ? AgentConnect::State{AgentConnect::State::Kind::ready, {}} : found->second;
        AppRow::Actions actions;
        // The actions run long after this loop, so they hold app by value; a reference would
        // dangle.
        actions.connect = [this, app] { connectApp(app); };
        actions.disconnect = [this, app] { disconnectApp(app); };
        actions.retry = [this, app] { retryApp(app); };
        actions.stopWaiting = [this] { connect_.stopWaiting(); };
        actions.openAgain = [this] { connect_.reopenInClaude(); };
        actions.download = [app] {
            DesktopOpener::open(QUrl(app == AgentApp::claude ? QStringLiteral("https://claude.ai/download")
                                                             : QStringLiteral("https://chatgpt.com/download")));
        };
        // Puts a line between rows: none before the first, so three apps get two lines.
        if (!appRows_.empty()) appsCard_->addWidget(indentedHairline());
        auto* row = new AppRow(app, state, app == AgentApp::claude && claudeStillInstalled, std::move(actions));
        appRows_[app] = row;
        appsCard_->addWidget(row);
    }
    // Shows the new widgets without waiting for the layout to do so. Every item here is a widget,
    // so widget() can't be null, unlike in the working-now row with its stretch.
    for (int i = 0; i < appsCard_->count(); ++i) appsCard_->itemAt(i)->widget()->show();
}

QStringList MagicSettings::workingNow() const { return workingNames_; }

// Takes the clients and the time as arguments, so the result depends on nothing else. Two clients
// with the same name are both listed.
QStringList MagicSettings::recentClients(const std::map<std::string, MCPClient>& clients, Date now) {
    std::vector<MCPClient> recent;
    // The limit is exclusive: a client last seen 59.9 s ago is kept, one seen exactly 60 s ago is
    // not.
    for (const auto& [id, client] : clients)
        if (now.sinceReferenceDate - client.lastSeen.sinceReferenceDate < 60) recent.push_back(client);
    // The stable sort keeps clients with equal times in the map's id order, so they don't swap
    // places between refreshes.
    std::stable_sort(recent.begin(), recent.end(),
                     [](const auto& a, const auto& b) { return a.lastSeen.sinceReferenceDate > b.lastSeen.sinceReferenceDate; });
    QStringList names;
    for (const auto& client : recent) names << QString::fromStdString(client.name);
    return names;
}

// Reads the replaceable clock, then rebuilds the row even if the names are unchanged.
void MagicSettings::refreshWorking() {
    workingNames_ = recentClients(server_.clients(), now());
    QLayout* row = working_->layout();
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // With nobody at work the whole row is hidden, label included; the old entries are already
    // gone by now.
    if (workingNames_.isEmpty()) {
        working_->hide();
        return;
    }
    static_cast<QHBoxLayout*>(row)->setSpacing(10);
    row->addWidget(new SettingsText(QStringLiteral("Working now:"), 11.5, QFont::Normal, &Palette::textDimColor));
    for (const QString& name : workingNames_) row->addWidget(workingEntry(name.toStdString()));
    static_cast<QHBoxLayout*>(row)->addStretch(1);
    // The trailing stretch is an item without a widget, hence the null check.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* widget = row->itemAt(i)->widget()) widget->show();
    working_->show();
}

// Brings the switch, its note, the own-agent row and the problem text in line with the server,
// whoever changed it.
void MagicSettings::refreshServer() {
    const bool on = server_.enabled();
    if (agents_->toggle()->isChecked() != on) {
        // Blocks the toggled signal while the switch follows the server, so that following isn't
        // taken for a person's click.
        const QSignalBlocker quiet(agents_->toggle());
        agents_->toggle()->setChecked(on);
    }
    agents_->note()->setText(on ? agentsOnNote : agentsOffNote);
    own_->setActive(on);
    const auto& problem = server_.problem();
    problem_->setText(problem ? QString::fromStdString(*problem) : QString());
    // A problem is shown only while the server is on; its text is still kept up to date when
    // hidden.
    problem_->setVisible(on && problem.has_value());
}

// App states can change while the tab is hidden, so each showing asks for them again; the rows
// follow through statesChanged.
void MagicSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    connect_.refresh();
}

}  // namespace lumivane
