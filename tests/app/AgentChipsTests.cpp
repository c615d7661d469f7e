/*
 * Puts a model chip and an effort chip on one panel, binds them to preferences in a temporary
 * folder, and checks what they show and store. Stored ids and the optional model cache go in
 * before binding, since the chips' first titles and rows come from them. After that a choice runs
 * from a triggered menu row to the preferences and back into the titles, the check marks and, when
 * the model changes, the list of efforts. The other tests walk the keyboard focus through the
 * chips and draw them in both themes.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/magic/ChipBinding.h"
#include "app/magic/EffortChip.h"
#include "app/magic/MentionField.h"
#include "app/magic/ModelChip.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// The rows of a chip's menu as they read: the title, a tab and the badge; "*" before the checked one.
QStringList rows(const AgentChip& chip) {
    QStringList out;
    for (QAction* action : chip.menu()->actions()) {
        if (action->isSeparator()) continue;
        // A checked Opus row with a badge reads "*Opus 5.5\tBest edits"; a row without a badge has
        // no tab at all.
        out << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    }
    return out;
}

// Finds a row by the id kept in the action's data, not by its visible text, so "xhigh" matches the
// row that reads "Extra high". Callers trigger the result without a null check, so ask only for
// values the current menu offers.
QAction* row(const AgentChip& chip, const QString& value) {
    for (QAction* action : chip.menu()->actions())
        if (action->data().toString() == value) return action;
    return nullptr;
}

// Both chips of one agent on a panel, bound to preferences and a home folder of their own.
struct Chips {
    // Declared first because the preferences path is built from it. Members are destroyed in
    // reverse order, so the folder outlives the preferences and the panel.
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    QWidget panel;
    // Both chips are children of the panel, which deletes them; the struct must not.
    ModelChip* model;
    EffortChip* effort;

    // A null argument leaves its key or the cache file absent, which is how a test gets chips with
    // nothing stored.
    explicit Chips(MagicAgentKind kind, const char* storedModel = nullptr, const char* storedEffort = nullptr,
                   const char* codexCache = nullptr) {
        const std::string raw(rawValue(kind));
        if (storedModel) preferences.set("magicModel." + raw, storedModel);
        if (storedEffort) preferences.set("magicEffort." + raw, storedEffort);
        if (codexCache) {
            std::filesystem::create_directories(folder / ".codex");
            // The temporary stream is closed at the end of this statement, so the whole text is on
            // disk before the chips are bound below.
            std::ofstream(folder / ".codex/models_cache.json") << codexCache;
        }
        model = new ModelChip(kind, &panel);
        effort = new EffortChip(kind, &panel);
        auto* layout = new QHBoxLayout(&panel);
        layout->setContentsMargins(14, 10, 14, 10);
        layout->setSpacing(6);
        layout->addWidget(model);
        layout->addWidget(effort);
        layout->addStretch(1);
        // Comes last: the stored ids and the cache under the folder, passed here as the home, must
        // already be there for the first titles to reflect them.
        bindChipsToPreferences(*model, *effort, preferences, folder.path());
    }
    // The prefix includes its trailing dot, as in "magicModel.", and the agent's raw value
    // completes the key. A missing key reads as an empty string.
    std::string stored(const char* prefix) const {
        return preferences.stringValue(prefix + std::string(rawValue(model->kind()))).value_or("");
    }
};

// The two models differ on purpose: "low" is in both, "medium" only in Sol, "high" and "xhigh"
// only in Astra, and only Sol names a default. Changing a level here changes which fallback the
// tests below reach.
const char* twoCodexModels = R"({"models": [
  {"slug": "gpt-6.2-sol", "supported_reasoning_levels": [{"effort": "low"}, {"effort": "medium"}],
   "default_reasoning_level": "low"},
  {"slug": "gpt-6.2-astra", "supported_reasoning_levels": [{"effort": "low"}, {"effort": "high"}, {"effort": "xhigh"}]}]})";

TEST(AgentChipsTest, ShowTheStoredChoice) {
    Chips c(MagicAgentKind::claude, "claude-sonnet-5-5", "xhigh");
    EXPECT_EQ(c.model->title(), QStringLiteral("Sonnet 5.5"));
    EXPECT_EQ(c.effort->title(), QStringLiteral("Extra high"));
    EXPECT_EQ(c.effort->symbol(), QStringLiteral("gauge.with.dots.needle.33percent"));
    // The preference holds "xhigh" while the row shows "Extra high"; the star shows that the
    // stored id was matched to its row.
    EXPECT_EQ(rows(*c.effort), (QStringList{"Low\tQuickest", "Medium", "High", "*Extra high", "Max\tSlowest"}));
    EXPECT_EQ(rows(*c.model), (QStringList{"Opus 5.5\tBest edits", "*Sonnet 5.5\tFast", "Haiku 5.5\tFastest",
                                           "Fable 5.2\tMost capable"}));
    EXPECT_EQ(c.model->toolTip(), QStringLiteral("Which Claude model makes the edit"));
    EXPECT_EQ(c.effort->toolTip(), QStringLiteral("How hard Claude thinks: higher is slower and uses more of your plan"));
    EXPECT_EQ(c.model->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(c.model->sizeHint().height(), 24);

    // An id no longer offered: the first option, its efforts, and the stored effort when it has it.
    Chips gone(MagicAgentKind::claude, "claude-retired-4", "max");
    EXPECT_EQ(gone.model->title(), QStringLiteral("Opus 5.5"));
    // "max" is among the efforts of the model fallen back to, so it survives the unknown model id.
    EXPECT_EQ(gone.effort->title(), QStringLiteral("Max"));
    EXPECT_EQ(rows(*gone.model).front(), QStringLiteral("*Opus 5.5\tBest edits"));
    Chips goneEffort(MagicAgentKind::chatgpt, "gpt-unknown", "xhigh", twoCodexModels);
    EXPECT_EQ(goneEffort.model->title(), QStringLiteral("GPT-6.2-Sol"));
    // The unknown model falls back to Sol, the first in the cache. Sol has only "low" and
    // "medium", so the stored "xhigh" cannot stay.
    EXPECT_EQ(goneEffort.effort->title(), QStringLiteral("Low"));  // its default

    // No options: "Default", an empty effort title, empty menus.
    Chips none(MagicAgentKind::chatgpt, nullptr, nullptr, R"({"models": [{"slug": "other-model"}]})");
    EXPECT_EQ(none.model->title(), QStringLiteral("Default"));
    EXPECT_EQ(none.effort->title(), QString());
    // The cache does hold one entry, "other-model", but it gives no row.
    EXPECT_TRUE(rows(*none.model).isEmpty());
    EXPECT_TRUE(rows(*none.effort).isEmpty());
    // The chip shrinks with its title: an empty one must ask for less width than "Extra high".
    EXPECT_LT(none.effort->sizeHint().width(), c.effort->sizeHint().width());
}

TEST(AgentChipsTest, ChoosingStoresTheChoiceAndShowsIt) {
    Chips c(MagicAgentKind::chatgpt, "gpt-6.2-astra", "xhigh", twoCodexModels);
    EXPECT_EQ(rows(*c.model), (QStringList{"GPT-6.2-Sol", "*GPT-6.2-Astra"}));  // empty blurbs: no badge
    EXPECT_EQ(rows(*c.effort), (QStringList{"Low\tQuickest", "High", "*Extra high"}));

    // Sol lacks "xhigh": its default comes with it.
    row(*c.model, "gpt-6.2-sol")->trigger();
    EXPECT_EQ(c.stored("magicModel."), "gpt-6.2-sol");
    EXPECT_EQ(c.stored("magicEffort."), "low");
    EXPECT_EQ(c.model->title(), QStringLiteral("GPT-6.2-Sol"));
    EXPECT_EQ(c.effort->title(), QStringLiteral("Low"));
    // The effort rows are replaced as well: "High" and "Extra high" leave, and "Medium", which
    // Astra lacks, appears.
    EXPECT_EQ(rows(*c.effort), (QStringList{"*Low\tQuickest", "Medium"}));

    // Astra offers "low": it stays.
    row(*c.model, "gpt-6.2-astra")->trigger();
    EXPECT_EQ(c.stored("magicModel."), "gpt-6.2-astra");
    EXPECT_EQ(c.stored("magicEffort."), "low");

    // The row is looked up again after the model changes, because the effort menu's contents
    // follow the model. Choosing an effort leaves the stored model alone.
    row(*c.effort, "high")->trigger();
    EXPECT_EQ(c.stored("magicModel."), "gpt-6.2-astra");
    EXPECT_EQ(c.stored("magicEffort."), "high");
    EXPECT_EQ(c.effort->title(), QStringLiteral("High"));
}

TEST(AgentChipsTest, TabReachesTheChipsFromTheFieldAndSpaceOpensTheMenu) {
    Chips c(MagicAgentKind::claude);
    MentionController controller;
    auto* field = new MentionField(QString(), controller, &c.panel);
    c.panel.layout()->addWidget(field);
    // The field was created after the chips, so by default it would follow them in the tab chain.
    // These two calls make the order field, model, effort.
    QWidget::setTabOrder(field, c.model);
    QWidget::setTabOrder(c.model, c.effort);
    c.panel.show();
    // Key focus needs a window that is exposed and active; the focus checks below would mean
    // nothing before that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c.panel));
    QApplication::setActiveWindow(&c.panel);
    QCoreApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Tab);  // no list takes it
    EXPECT_TRUE(c.model->hasFocus());
    // The Tab moved the focus and was not typed into the field.
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(c.model, Qt::Key_Tab);
    EXPECT_TRUE(c.effort->hasFocus());

    // The handler must be connected before the key is sent, because the key click returns only
    // once the menu has closed.
    bool shown = false;
    QObject::connect(c.effort->menu(), &QMenu::aboutToShow, [&] {
        shown = true;
        QTimer::singleShot(0, c.effort->menu(), &QMenu::close);  // the menu runs its own loop until closed
    });
    QTest::keyClick(c.effort, Qt::Key_Space);
    EXPECT_TRUE(shown);
}

TEST(AgentChipsTest, PictureOfTheChips) {
    QImage sheet;
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        // The theme is set before the chips and the palette colour are made, so each pass is built
        // wholly in its own theme.
        useTheme(theme);
        Chips c(MagicAgentKind::claude, "claude-sonnet-5-5", "xhigh");
        c.panel.setAutoFillBackground(true);
        QPalette p = c.panel.palette();
        p.setColor(QPalette::Window, Palette::panelColor());
        c.panel.setPalette(p);
        c.panel.resize(300, 44);
        const QImage image = renderScaled(c.panel);
        // The sheet is sized from the first rendered image, since the scaled picture need not
        // measure 300 by 44. It is two images high: dark on top, light below.
        if (sheet.isNull()) {
            sheet = QImage(image.width(), image.height() * 2, QImage::Format_ARGB32_Premultiplied);
            sheet.fill(Qt::transparent);
        }
        // The temporary painter ends with this statement, so the sheet is free again for the next
        // pass and for saving.
        QPainter(&sheet).drawImage(0, theme == AppTheme::dark ? 0 : image.height(), image);
    }
    // The loop ends on light; dark is set again so that later tests do not inherit it.
    useTheme(AppTheme::dark);
    EXPECT_FALSE(saveScreen(sheet, "chips").empty());
}

}  // namespace
}  // namespace lumivane
