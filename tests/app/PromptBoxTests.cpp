/*
 * Drives a prompt box on a real editor model inside a shown panel, and checks what the person sees
 * together with what the agent would be told. A test builds a Harness, shows it, then sends keys
 * or clicks and turns the event loop so that queued reports reach the box before anything is
 * checked. Steps of scripted checks are held in a queue and run by hand, so no test waits for
 * their delays. The tests of picked media go on from the field's text to the parsed mentions and
 * the finished agent prompt.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>

#include "app/magic/MentionList.h"
#include "app/magic/PromptBox.h"
#include "assistant/AgentPrompt.h"
#include "assistant/MagicMention.h"
#include "assistant/MagicPointers.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/Palette.h"
#include "support/TestScreens.h"
#include "support/TimelineSketch.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Key = MentionField::Key;

// The field reports its query on a later turn, so the list is up to date with the last input only
// after this.
void turn() { QCoreApplication::processEvents(); }

// The popover's stand-in: the panel colour behind the box, and the Esc presses that reach it.
class Panel : public QWidget {
public:
    // Stays 0 as long as the box takes Esc for itself, which tells a press that closed the list
    // from one that was passed on.
    int escapes = 0;

protected:
    // Fills the whole panel, so that the saved pictures show the box on the palette's colour and
    // not on the widget's default background.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::panelColor());
    }
    // The base class is not called, so the event stays accepted and a press that arrives here goes
    // no further.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) ++escapes;
    }
};

// A box on an editor of its own (its arguments given), inside a shown panel, its scripted checks' steps
// held until the test runs them and its report lines kept.
struct Harness {
    // The order of these members matters. The preferences file lies in the folder, the editor
    // holds a pointer to the preferences, and the panel comes after the editor so that the box
    // inside it is destroyed while its editor still exists.
    TempFolder folder;
    Preferences preferences{folder / "preferences.json"};
    std::unique_ptr<EditorModel> editor;
    Panel panel;
    // Owned by the panel as its child widget, so it is never deleted here.
    PromptBox* box = nullptr;
    // Delay and action, in the order they were scheduled. The front one runs next whatever its
    // delay says.
    std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> steps;
    std::vector<std::string> lines;
    int submits = 0;

    // Loads the project before the box is built on it, and leaves the panel hidden. What the box
    // does on being shown waits for show(), so a test can still change the editor in between, such
    // as its selection.
    explicit Harness(Project project, std::vector<std::string> arguments = {"lumivane"}, QString text = {}) {
        EditorSetup setup;
        setup.preferences = &preferences;
        // The first argument is the program's name, as on a command line; switches such as
        // "--magic-esc-test" follow it.
        setup.arguments = std::move(arguments);
        editor = std::make_unique<EditorModel>(std::move(setup));
        editor->load(std::move(project), std::nullopt, false);
        box = new PromptBox(*editor, std::move(text), QStringLiteral("Describe an edit, @ to mention"), &panel);
        // Replaced before the panel is shown, so that the steps of a scripted check land in the
        // queue and never wait on a clock.
        box->setScheduler([this](std::chrono::milliseconds delay, std::function<void()> step) {
            steps.emplace_back(delay, std::move(step));
        });
        box->setLineWriter([this](std::string_view line) { lines.emplace_back(line); });
        QObject::connect(box, &PromptBox::submitted, [this] { ++submits; });
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(14, 14, 14, 14);
        layout->addWidget(box);
        panel.resize(380, 330);
    }
    // The window is made active because the field needs keyboard focus. A failed wait leaves only
    // this function: the calling test is marked as failed but goes on.
    void show() {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QApplication::setActiveWindow(&panel);
        turn();
    }
    MentionField& field() { return *box->field(); }
    // All the characters go in before the loop turns, so a check afterwards sees the list for the
    // finished text.
    void type(const char* text) {
        QTest::keyClicks(box->field(), QString::fromUtf8(text));
        turn();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(box->field(), key, mods);
        turn();
    }
    // Runs the next held step; its delay.
    std::chrono::milliseconds step() {
        // Needs a held step: front() on an empty queue is undefined. The step is taken off the
        // queue before it runs, since running it may schedule another one.
        auto [delay, run] = std::move(steps.front());
        steps.pop_front();
        run();
        turn();
        return delay;
    }
    // The picked row is an index into the current options. An index past the end, as when there
    // are no options, gives an empty id in place of a read out of bounds.
    QString pickedID() const {
        const auto options = box->currentOptions();
        return box->picked() < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(box->picked())].id
                                                                 : QString();
    }
};

// Two media items with no clip, marker or selection, so a bare "@" offers three rows: selected
// (disabled), playhead and media.
Project library() {
    TimelineSketch s;
    s.video("Beach day", 95.6);
    s.sound("Song", 30);
    return s.project;
}

TEST(PromptBoxTest, GrowsWithItsTextBetweenTheLimits) {
    Harness h(Project{});
    h.show();
    // 66 is the minimum: an empty box already has this height, and one line of text does not
    // change it.
    EXPECT_EQ(h.box->fieldBoxHeight(), 66);
    EXPECT_GT(h.box->textHeight(), 0);

    // Line by line: the box grows by whole lines once the text is taller than the minimum, up to 198.
    std::vector<int> heights;
    // The text gains a line after each measurement, so pass n measures n lines, up to 16.
    QString text = QStringLiteral("line");
    for (int lines = 1; lines <= 16; ++lines) {
        h.box->setText(text);
        turn();
        heights.push_back(h.box->fieldBoxHeight());
        text += QStringLiteral("\nline");
    }
    EXPECT_EQ(heights.front(), 66);
    EXPECT_EQ(heights.back(), 198);
    // The growth that reaches 198 is not compared, as the limit may cut it shorter than a line.
    // The tolerance of 1.5 leaves room for heights rounded to whole pixels.
    int grew = 0;
    for (std::size_t i = 1; i < heights.size(); ++i) {
        EXPECT_GE(heights[i], heights[i - 1]);
        if (heights[i] > heights[i - 1] && heights[i] < 198) {
            ++grew;
            EXPECT_NEAR(heights[i] - heights[i - 1], QFontMetricsF(h.field().font()).lineSpacing(), 1.5);
        }
    }
    // Without this, a box that never grew between the limits would skip the comparison in the loop
    // and pass it unnoticed.
    EXPECT_GE(grew, 5);
    EXPECT_GT(h.field().verticalScrollBar()->maximum(), 0);  // beyond 198 the field scrolls

    h.box->setText(QStringLiteral("one\ntwo\nthree"));
    // Both heights are read without a turn of the event loop, so setText has to bring the height
    // up to date by itself.
    const double three = h.box->textHeight();
    h.box->setText(QStringLiteral("one\ntwo\nthree\n"));
    EXPECT_GT(h.box->textHeight(), three);  // a trailing line break counts
}

TEST(PromptBoxTest, TheListOpensOnTheFirstEnabledRowAndTheArrowsSkipDisabledRows) {
    Harness h(library());
    h.show();
    EXPECT_FALSE(h.box->list()->isVisible());
    h.type("@");
    ASSERT_TRUE(h.box->list()->isVisible());
    const auto options = h.box->currentOptions();
    ASSERT_EQ(options.size(), 3u);  // selected (disabled), playhead, media:
    EXPECT_FALSE(options[0].enabled);
    EXPECT_EQ(h.pickedID(), "playhead");
    // Three rows of 25 and 6 more for the list as a whole: 81.
    EXPECT_EQ(h.box->list()->height(), 3 * 25 + 6);

    // Starts on playhead, the middle row. The second Down runs off the end and wraps past the
    // disabled first row back to playhead; the first Up does the same the other way round.
    const std::pair<Qt::Key, const char*> moves[] = {
        {Qt::Key_Down, "media"}, {Qt::Key_Down, "playhead"}, {Qt::Key_Up, "media"}, {Qt::Key_Up, "playhead"}};
    for (const auto& [key, id] : moves) {
        h.key(key);
        EXPECT_EQ(h.pickedID(), id);
    }
    // The arrows moved the picked row only; nothing was put into the text.
    EXPECT_EQ(h.field().text(), QStringLiteral("@"));

    // "media:" keeps the list, with the media rows; a media row goes in with a space and closes it.
    h.key(Qt::Key_Down);
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.field().text(), QStringLiteral("@media:"));
    EXPECT_EQ(h.box->query(), QStringLiteral("media:"));
    ASSERT_TRUE(h.box->list()->isVisible());
    EXPECT_EQ(h.box->list()->options().size(), 2u);
    // The new rows start from their own first one; the place held in the former list is not
    // carried over.
    EXPECT_EQ(h.pickedID(), h.box->list()->options()[0].id);
    h.key(Qt::Key_Down);
    // The second media row replaces everything after the "@", the "media:" prefix included.
    h.key(Qt::Key_Return);
    EXPECT_EQ(h.field().text(), QStringLiteral("@Song "));
    EXPECT_EQ(h.box->text(), QStringLiteral("@Song "));
    EXPECT_FALSE(h.box->list()->isVisible());
    // The list took both Returns, so neither of them sent the request.
    EXPECT_EQ(h.submits, 0);
}

// Media names carry no extension, and cards and phones repeat them: each row of a shared name puts in a
// name that reads back to its own item, and the agent is told that item's id. A bare name nobody picked
// still means the first item of that name.
TEST(PromptBoxTest, APickedRowOfASharedMediaNameMentionsThatItem) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> media;  // name and length, in library order
        const char* typed;
        QStringList inserted;  // what each item's row puts in after the "@"
    };
    // The first item of a name keeps it bare and later ones are numbered from 2 in library order.
    // Names that differ only in case count as shared, yet each row keeps its own spelling:
    // "img_0001·2", not "IMG_0001·2".
    const Case cases[] = {
        {"two alike", {{"Intro", 5}, {"Intro", 4}, {"Beach", 9}}, "Int", {"Intro", QString::fromUtf8("Intro\u00b72")}},
        {"three alike",
         {{"C0001", 3}, {"C0001", 7}, {"C0001", 12}},
         "C00",
         {"C0001", QString::fromUtf8("C0001\u00b72"), QString::fromUtf8("C0001\u00b73")}},
        {"alike but for case", {{"IMG_0001", 6}, {"img_0001", 8}}, "img", {"IMG_0001", QString::fromUtf8("img_0001\u00b72")}},
        {"one unique", {{"Intro", 5}, {"Beach", 9}}, "Bea", {"Beach"}},
        // A number that would read as another item's name is passed over.
        {"beside a name like a number",
         {{"Intro", 5}, {"Intro", 4}, {"Intro\u00b72.mp4", 3}},
         "Int",
         {"Intro", QString::fromUtf8("Intro\u00b73"), QString::fromUtf8("Intro\u00b72.mp4")}},
    };
    for (const Case& c : cases) {
        TimelineSketch s;
        std::vector<Uuid> ids;
        for (const auto& [name, length] : c.media) ids.push_back(s.video(name, length));
        const auto project = s.project;
        // The items the query lists, in the rows' order.
        std::vector<Uuid> listed;
        // Works out the expected rows apart from the box: names that start with the typed text,
        // ignoring case. "Int" leaves "Beach" out.
        for (const Uuid& id : ids)
            if (QString::fromStdString(asset(project, id)->name).toLower().startsWith(QString::fromUtf8(c.typed).toLower()))
                listed.push_back(id);
        // Each listed row is matched with an inserted name by index below, so the two lists must
        // have the same length.
        ASSERT_EQ(listed.size(), static_cast<std::size_t>(c.inserted.size())) << c.what;

        // A fresh box for each row, so that no earlier pick or text can influence the next one.
        for (std::size_t k = 0; k < listed.size(); ++k) {
            SCOPED_TRACE(std::string(c.what) + ", row " + std::to_string(k + 1));
            Harness h(project);
            h.show();
            h.type("lower the sound of @");
            h.type(c.typed);
            ASSERT_TRUE(h.box->list()->isVisible());
            // The list opens on the first media row, so k presses of Down reach row k.
            for (std::size_t down = 0; down < k; ++down) h.key(Qt::Key_Down);
            ASSERT_EQ(h.pickedID(), QString::fromStdString(listed[k].string()));
            h.key(Qt::Key_Return);
            const QString text = h.field().text();
            EXPECT_EQ(text, QStringLiteral("lower the sound of @") + c.inserted[static_cast<int>(k)] + u' ');

            // The parser gets the text alone, without the box's picks, so the inserted name has to
            // identify the item by itself.
            const auto found = MagicMention::parse(text, project.assets, MagicMention::clipLabels(project),
                                                   MagicMention::markerLabels(project));
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].mention, MagicMention::media(listed[k]));
            // The last character is the space put in after the name. In "lower the sound of @Intro
            // " the mention runs from 19 to 25 and the text has 26 characters.
            EXPECT_EQ(found[0].range.end(), text.size() - 1) << "the whole inserted name is the mention";

            const QString prompt = AgentPrompt::prompt(text, project, MagicPointers::capture(*h.editor));
            // The prompt must name the picked item's id and none of the others that share its
            // name.
            for (const Uuid& other : listed)
                EXPECT_EQ(prompt.contains(QStringLiteral("(asset_id ") + QString::fromStdString(other.string()) + u')'),
                          other == listed[k]);
        }
        // Typed by hand, a shared name means the first item of that name.
        const QString shared = QString::fromStdString(asset(project, ids[1])->name);
        // In every case but "one unique" the second item shares its name with the first, so this
        // search ends at the first. A unique name finds its own item.
        const auto first = std::find_if(ids.begin(), ids.end(), [&](const Uuid& id) {
            return QString::fromStdString(asset(project, id)->name).compare(shared, Qt::CaseInsensitive) == 0;
        });
        const QString typed = QStringLiteral("trim @") + shared;
        const auto found = MagicMention::parse(typed, project.assets, {}, {});
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].mention, MagicMention::media(*first)) << c.what;
    }
}

// A picked mention stands for the item it was picked for until the request is sent, whatever the library
// does meanwhile: deleting or adding other items never retargets it, and once its own item is gone the
// agent is pointed at no other. Editing the mention itself makes it a typed one again.
TEST(PromptBoxTest, APickedMentionKeepsItsItemWhenTheLibraryChangesBeforeSending) {
    // What happens to the library, or to the mention itself, between the pick and the sending.
    enum class Change { deletePicked, deleteAnother, addNumberedName, addSameName, editMention };
    struct Case {
        const char* what;
        std::vector<std::string> media;  // in library order, all of video
        std::size_t row;                 // the row picked among those "Int" lists (0 first)
        Change change;
        std::optional<std::size_t> meant;  // the item the agent is pointed at, by its place in `media`
    };
    // Where the picked item is deleted, an item with the same or a similar name stays behind, and
    // the agent must still be pointed at nothing. After an edit the meaning moves from the second
    // item to the first, because the mention is then read by name.
    const Case cases[] = {
        {"three alike, the third picked, the first deleted", {"Intro", "Intro", "Intro"}, 2, Change::deleteAnother, 2},
        {"three alike, the second picked, the first deleted", {"Intro", "Intro", "Intro"}, 1, Change::deleteAnother, 1},
        {"two alike, the first picked and deleted", {"Intro", "Intro"}, 0, Change::deletePicked, std::nullopt},
        {"two alike, the second picked and deleted", {"Intro", "Intro"}, 1, Change::deletePicked, std::nullopt},
        {"one picked and deleted beside another name", {"Intro", "Intro.mov"}, 0, Change::deletePicked, std::nullopt},
        {"two alike, the second picked, a file named like it added", {"Intro", "Intro"}, 1, Change::addNumberedName, 1},
        {"two alike, the first picked, one more of the name added first", {"Intro", "Intro"}, 0, Change::addSameName, 0},
        {"two alike, the second picked, then the mention edited", {"Intro", "Intro"}, 1, Change::editMention, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimelineSketch s;
        std::vector<Uuid> ids;
        for (const std::string& name : c.media) ids.push_back(s.video(name, 3 + static_cast<double>(ids.size())));
        // Does not start with "Int", so it is no row of the list, and the agent must not be
        // pointed at it in any case.
        s.video("Beach", 9);
        Harness h(s.project);
        h.show();
        h.type("make @");
        h.type("Int");
        ASSERT_TRUE(h.box->list()->isVisible());
        for (std::size_t down = 0; down < c.row; ++down) h.key(Qt::Key_Down);
        const Uuid picked = ids[c.row];
        ASSERT_EQ(h.pickedID(), QString::fromStdString(picked.string()));
        h.key(Qt::Key_Return);
        // The pick already put in a space, so the request now reads like "make @Intro·2 now".
        h.type("now");

        // Removes by id and not by place, so the entries of `ids` keep their meaning after the
        // library has shifted.
        const auto removeItem = [&](const Uuid& id) {
            h.editor->commit([&](Project& p) { p.assets.removeIf([&](const MediaAsset& a) { return a.id == id; }); });
        };
        // New items are made in a sketch of their own and copied into the edited project, which
        // brings them in with ids of their own.
        TimelineSketch added;
        switch (c.change) {
            case Change::deletePicked: removeItem(picked); break;
            // Always the first item, so the cases that use this pick a later row. The picked item
            // then moves up a place, and a number counted afresh would no longer lead to it.
            case Change::deleteAnother: removeItem(ids[0]); break;
            // The new item's name is exactly the text that the second row put in, so by name alone
            // the mention could now mean either.
            case Change::addNumberedName: {
                const Uuid id = added.video("Intro\u00b72", 6);
                h.editor->commit([&](Project& p) { p.assets.push_back(*asset(added.project, id)); });
                break;
            }
            // Put in at the front, the new item becomes the first "Intro" of the library, while
            // the mention must stay with the one that was picked.
            case Change::addSameName: {
                const Uuid id = added.video("Intro", 6);
                h.editor->commit([&](Project& p) { p.assets.insert(0, *asset(added.project, id)); });
                break;
            }
            case Change::editMention:
                // Backspace over "now", the space and the mention's number, which is typed anew as another:
                // "@Intro·1" reads as the first "Intro" by name.
                for (int k = 0; k < 5; ++k) h.key(Qt::Key_Backspace);
                h.type("1 now");
                break;
        }
        turn();

        const QString request = h.field().text();
        // The capture covers the editor only. The picks belong to the box and are added by hand,
        // because without them the mentions would be read by name.
        MagicPointers pointers = MagicPointers::capture(*h.editor);
        pointers.picked = h.box->picks();
        // As sent: the request untrimmed, the picks' places in it.
        for (MagicMention::Picked& pick : pointers.picked) pick.range.location += 1;
        const Project& now = h.editor->project();
        // The request goes in with a space before it, which is why the places were moved by one:
        // the "@" in "make @Intro now" is at 5 in the field and at 6 here.
        const QString prompt = AgentPrompt::prompt(u' ' + request, now, pointers);
        for (const MediaAsset& a : now.assets) {
            // With no item meant this is false for each one left in the library, so no asset id
            // may appear at all.
            const bool meant = c.meant && a.id == ids[*c.meant];
            EXPECT_EQ(prompt.contains(QStringLiteral("(asset_id ") + QString::fromStdString(a.id.string()) + u')'), meant)
                << a.name << "\n" << prompt.toStdString();
        }
        // This sentence belongs in the prompt only when a mention still leads to an item.
        EXPECT_EQ(prompt.contains(QStringLiteral("Act on exactly what they pointed at.")), c.meant.has_value())
            << prompt.toStdString();
        // An edited mention is left out, since it no longer goes by the pick. In the others the
        // second word of the request is the mention, such as "@Intro·2".
        if (c.meant && c.change != Change::editMention) {
            // The agent reads the mention as the person sees it in the request.
            const QString said = request.section(u' ', 1, 1);
            EXPECT_TRUE(prompt.contains(said + QStringLiteral(" means the library file "))) << prompt.toStdString();
        }
    }
}

TEST(PromptBoxTest, AMouseClickPicksAnEnabledRowOnly) {
    Harness h(library());
    h.show();
    h.type("trim @");
    MentionList& list = *h.box->list();
    // The row's rectangle is in the list's own coordinates, the same ones the click is given in.
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(0).center().toPoint());  // disabled
    turn();
    EXPECT_EQ(h.field().text(), QStringLiteral("trim @"));
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.rowRect(1).center().toPoint());
    turn();
    EXPECT_EQ(h.field().text(), QStringLiteral("trim @playhead "));
    EXPECT_FALSE(list.isVisible());
    // The click landed on the list, but typing has to go on in the field without another click.
    EXPECT_TRUE(h.field().hasFocus());
}

TEST(PromptBoxTest, EscClosesTheListAndStaysInThePopover) {
    Harness h(library());
    h.show();
    h.type("@so");
    ASSERT_TRUE(h.box->list()->isVisible());
    h.key(Qt::Key_Escape);
    EXPECT_FALSE(h.box->list()->isVisible());
    // Closing the list uses the press up, so the popover does not close along with it.
    EXPECT_EQ(h.panel.escapes, 0);
    h.key(Qt::Key_Escape);  // no list: on to the popover
    EXPECT_EQ(h.panel.escapes, 1);
    // Neither press changed the text: Esc closes the list but leaves the unfinished mention in
    // place.
    EXPECT_EQ(h.field().text(), QStringLiteral("@so"));
}

TEST(PromptBoxTest, ANamelessQueryShowsNoListAndLeavesTheKeysToTheHistory) {
    Project project = library();
    // The newest request comes first, so Up walks from A to B.
    project.magicHistory = SharedList<MagicHistory::Entry>({{"A", "claude", {}}, {"B", "local", {}}});
    Harness h(project);
    h.show();
    h.type("@zzz");
    EXPECT_EQ(h.box->query(), QStringLiteral("zzz"));
    EXPECT_FALSE(h.box->list()->isVisible());
    // False means that the box did not take the key and the field or the views behind may use it.
    // A query without rows must not swallow Return or Esc.
    EXPECT_FALSE(h.box->handleKey(Key::accept));
    EXPECT_FALSE(h.box->handleKey(Key::escape));
    EXPECT_FALSE(h.box->handleKey(Key::up));  // "@zzz" is no request of the history

    // A (newest) and B, from an empty box.
    h.box->setText(QString());
    struct Step {
        Key key;
        bool taken;
        const char* text;
    };
    // Up on B, the oldest, is still taken but stays there. Down from A returns to the empty box,
    // and one more Down has nowhere to go and is not taken.
    const Step steps[] = {{Key::up, true, "A"},   {Key::up, true, "B"},   {Key::up, true, "B"},
                          {Key::down, true, "A"}, {Key::down, true, ""},  {Key::down, false, ""}};
    for (const Step& s : steps) {
        EXPECT_EQ(h.box->handleKey(s.key), s.taken) << s.text;
        EXPECT_EQ(h.box->text(), QString::fromUtf8(s.text));
        EXPECT_EQ(h.field().text(), QString::fromUtf8(s.text));
    }
    h.key(Qt::Key_Up);  // through the field: the recalled text, the caret at its end
    EXPECT_EQ(h.field().text(), QStringLiteral("A"));
    EXPECT_EQ(h.field().textCursor().position(), 1);
    // A text that is no recalled request leaves both arrows to the caret, so what was written is
    // not replaced.
    h.box->setText(QStringLiteral("something else"));
    EXPECT_FALSE(h.box->handleKey(Key::up));
    EXPECT_FALSE(h.box->handleKey(Key::down));
}

TEST(PromptBoxTest, ShowingTheBoxPrefillsTheSelection) {
    TimelineSketch s;
    // The clip has to be on the timeline, as a selection is made of clips and not of media.
    const Uuid clip = s.clip(s.video("Beach", 5), s.v(1), 0, 5).id;
    struct Case {
        bool selected;
        QString text;
        QString after;
    };
    // Blank text counts as empty and gets the mention when a clip is selected. A lone "@selected"
    // is cleared when nothing is selected, and text with words of its own stays as it was.
    const Case cases[] = {
        {true, QString(), QStringLiteral("@selected ")},
        {true, QStringLiteral(" \t"), QStringLiteral("@selected ")},
        {false, QStringLiteral(" @selected "), QString()},
        {true, QStringLiteral("@selected trim"), QStringLiteral("@selected trim")},
        {false, QStringLiteral("@selected trim"), QStringLiteral("@selected trim")},
    };
    for (const Case& c : cases) {
        Harness h(s.project, {"lumivane"}, c.text);
        // Must come before show(), because the prefill goes by the selection at the moment the box
        // appears.
        if (c.selected) h.editor->setSelection({clip});
        h.show();
        EXPECT_EQ(h.box->text(), c.after) << c.text.toStdString();
        EXPECT_EQ(h.field().text(), c.after);
        EXPECT_TRUE(h.field().hasFocus());
        EXPECT_TRUE(h.steps.empty());  // no scripted check without its switch
    }
}

TEST(PromptBoxTest, TheEscCheckWritesOneLine) {
    Harness h(library(), {"lumivane", "--magic-esc-test"});
    h.show();
    std::vector<std::chrono::milliseconds> delays;
    while (!h.steps.empty()) delays.push_back(h.step());
    using std::chrono::milliseconds;
    // The delays are only recorded, not waited for, so the whole check of a second and a half runs
    // at once.
    EXPECT_EQ(delays, (std::vector<milliseconds>{milliseconds(600), milliseconds(300), milliseconds(300),
                                                 milliseconds(300)}));
    EXPECT_EQ(h.lines, std::vector<std::string>{"MENTION ESC open=true closed=true reopened=true"});
    // The check does not tidy up after itself: its "@" stays in the field.
    EXPECT_EQ(h.field().text(), QStringLiteral("@"));
}

TEST(PromptBoxTest, TheTypeCheckOpensTheListAsTyping) {
    Harness h(library(), {"lumivane", "--magic-type", "@pl", "--magic-type", "@se"});
    h.show();
    // One step although the switch is given twice: the first value, "@pl", is used and "@se" is
    // passed over.
    ASSERT_EQ(h.steps.size(), 1u);
    EXPECT_EQ(h.step(), std::chrono::milliseconds(600));
    EXPECT_EQ(h.field().text(), QStringLiteral("@pl"));
    ASSERT_TRUE(h.box->list()->isVisible());
    EXPECT_EQ(h.pickedID(), "playhead");

    // A switch at the end of the arguments has no value to type, so nothing is scheduled.
    Harness none(library(), {"lumivane", "--magic-type"});
    none.show();
    EXPECT_TRUE(none.steps.empty());
}

TEST(PromptBoxTest, TheClipRowsFollowAProjectChangeAfterTyping) {
    TimelineSketch s;
    s.clip(s.video("Beach day", 95.6), s.v(1), 0, 10);
    Harness h(s.project);
    h.show();
    h.type("@clip:");
    EXPECT_EQ(h.box->list()->options().size(), 1u);

    s.clip(s.sound("Song", 30), s.a(1), 0, 30);
    // Nothing is typed here: the project change alone has to bring the second clip into the open
    // list.
    h.editor->setProject(s.project);
    turn();
    ASSERT_EQ(h.box->list()->options().size(), 2u);
    // The query becomes "clip:so", which "Beach day" does not match, so only the new clip is left.
    h.type("so");
    ASSERT_EQ(h.box->list()->options().size(), 1u);
    EXPECT_EQ(h.box->list()->options()[0].name, QStringLiteral("clip:Song"));

    // The text still holds "@clip:so", but without clips there is no row to offer, so the list
    // must close by itself.
    h.editor->setProject(library());  // no clips left
    turn();
    EXPECT_FALSE(h.box->list()->isVisible());
    EXPECT_TRUE(h.box->currentOptions().empty());
}

TEST(PromptBoxTest, PicturesOfTheOpenList) {
    for (const auto& [theme, name] : {std::pair{AppTheme::dark, "prompt-box-list-dark"},
                                      std::pair{AppTheme::light, "prompt-box-list-light"}}) {
        // The theme is shared by the whole test program, so dark is set again at the end for the
        // tests that follow.
        useTheme(theme);
        TimelineSketch s;
        s.video("Beach day", 95.6);
        s.video("Sunset walk", 12.4);
        s.marker(3, "Sunrise", MarkerTint::yellow);
        s.marker(8, "Swell", MarkerTint::blue);
        Harness h(s.project);
        h.show();
        // "Sunset walk", "Sunrise" and "Swell" start with "s" like the selected row, so the list
        // shows at least four rows, of media and of markers.
        h.type("Trim @Beach day to 0:05, then open on @s");
        ASSERT_TRUE(h.box->list()->isVisible());
        const auto options = h.box->list()->options();
        ASSERT_GE(options.size(), 4u);
        // Nothing is selected, so the first row is disabled; the second is a marker and carries
        // its tint.
        EXPECT_FALSE(options[0].enabled);
        EXPECT_TRUE(options[1].tint.has_value());
        // "@Beach day" and "0:05" are bold, while the "@s" still being typed is not.
        EXPECT_EQ(h.field().boldRanges().size(), 2u);
        // Checks only that the result is not empty; how the picture looks is not compared here.
        EXPECT_FALSE(saveScreen(h.panel, name).empty());
    }
    useTheme(AppTheme::dark);
}

}  // namespace
}  // namespace lumivane
