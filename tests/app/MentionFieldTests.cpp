#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/magic/MentionField.h"

namespace lumivane {
namespace {

using Key = MentionField::Key;

// Lets the queued reports run: one turn of the event loop.
void turn() { QCoreApplication::processEvents(); }

// A window that notes the Esc presses that reach it.
class Behind : public QWidget {
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) ++escapes;
    }
};

// The field in a shown window, with a stand-in for the prompt box: it notes the reports and the keys,
// keeps a list open while the last report had a query, and takes a key when told to.
struct MentionFieldTest : ::testing::Test {
    Behind window;
    MentionController controller;
    MentionField* field = nullptr;
    std::vector<std::optional<QString>> reports;
    std::vector<Key> keys;
    std::vector<QString> written;
    bool listOpen = false;
    int submits = 0;

    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        field = new MentionField(QString(), controller, &window);
        layout->addWidget(field);
        field->setQueryHandler([this](std::optional<QString> q) {
            reports.push_back(q);
            listOpen = q.has_value();
        });
        field->setKeyHandler([this](Key key) {
            keys.push_back(key);
            if (key == Key::submit) {
                ++submits;
                return true;
            }
            return listOpen;
        });
        QObject::connect(field, &MentionField::textEdited, [this](const QString& t) { written.push_back(t); });
        window.resize(360, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        turn();
        reports.clear();
    }
    void type(const char* text) {
        QTest::keyClicks(field, QString::fromUtf8(text));
        turn();
    }
    void caretAt(int position) {
        QTextCursor c = field->textCursor();
        c.setPosition(position);
        field->setTextCursor(c);
        turn();
    }
    std::optional<QString> last() const { return reports.empty() ? std::optional<QString>() : reports.back(); }
};

TEST_F(MentionFieldTest, ReportsTheQueryAtTheCaretOnALaterTurn) {
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Cut @se"));
    EXPECT_TRUE(reports.empty());  // nothing inside the keystroke
    turn();
    EXPECT_EQ(last(), QStringLiteral("se"));
    EXPECT_EQ(controller.at, 4);
    EXPECT_EQ(written.back(), QStringLiteral("Cut @se"));

    struct Case {
        QString text;
        std::optional<QString> query;
    };
    const QString far = QStringLiteral("@") + QString(60, u'x');
    const Case cases[] = {
        {QStringLiteral("me@x"), std::nullopt},
        {QStringLiteral("(@x"), QStringLiteral("x")},
        {QStringLiteral("@clip:Beach day"), QStringLiteral("clip:Beach day")},  // spaces go on
        {far.left(60), QString(59, u'x')},                                       // 59 units: still found
        {far, std::nullopt},                                                     // the "@" 61 back
        {QStringLiteral("@a\nb"), std::nullopt},
        {QStringLiteral("caf\u00e9@x"), std::nullopt},
    };
    for (const Case& c : cases) {
        field->setText(c.text);  // from outside: the caret goes to the end and the query is reported
        turn();
        EXPECT_EQ(last(), c.query) << c.text.toStdString();
        EXPECT_EQ(field->textCursor().position(), c.text.size());
    }

    // A line break typed after the "@" ends the query.
    field->setText(QString());
    type("@se");
    listOpen = false;  // as when no row matches
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    type("x");
    EXPECT_EQ(last(), std::nullopt);
    EXPECT_EQ(field->text(), QStringLiteral("@se\nx"));  // the line break is one unit, as "\n"
}

TEST_F(MentionFieldTest, EscKeepsTheListClosedForThatAtUntilAnAtIsTypedOrFoundAgain) {
    type("trim @be");
    ASSERT_TRUE(listOpen);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(controller.at, std::nullopt);
    turn();
    EXPECT_EQ(last(), std::nullopt);
    EXPECT_EQ(field->dismissed(), 5);
    EXPECT_EQ(window.escapes, 0);

    type("ach");
    EXPECT_EQ(last(), std::nullopt);  // more letters: still closed
    for (int i = 0; i < 5; ++i) QTest::keyClick(field, Qt::Key_Backspace);
    turn();
    EXPECT_EQ(field->text(), QStringLiteral("trim @"));
    EXPECT_EQ(last(), QString());  // deleted back to just after the "@": open again
    EXPECT_EQ(controller.at, 5);

    // A restyle (the project changed) is no typing: the list closed with Esc stays closed.
    QTest::keyClick(field, Qt::Key_Escape);
    turn();
    const std::size_t writes = written.size();
    field->setMentionSources({}, {}, {});
    turn();
    EXPECT_EQ(last(), std::nullopt);
    EXPECT_EQ(written.size(), writes);

    type("x");
    EXPECT_EQ(last(), std::nullopt);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    type("@");
    EXPECT_EQ(field->text(), QStringLiteral("trim @"));
    EXPECT_EQ(last(), QString());  // a new "@" at the dismissed place opens it again

    // Moving the caret to another "@" opens that one.
    field->setText(QStringLiteral("a @b c @d"));
    turn();
    EXPECT_EQ(last(), QStringLiteral("d"));
    QTest::keyClick(field, Qt::Key_Escape);
    turn();
    caretAt(4);  // inside the other "@b": another "@", so it opens
    EXPECT_EQ(last(), QStringLiteral("b"));
}

TEST_F(MentionFieldTest, EscWithoutAListGoesToTheViewsBehind) {
    type("no list here");
    ASSERT_FALSE(listOpen);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(window.escapes, 1);
    EXPECT_EQ(field->text(), QStringLiteral("no list here"));
}

TEST_F(MentionFieldTest, ReturnPicksWithAListBreaksWithShiftAndSubmitsAlone) {
    type("@pl");
    ASSERT_TRUE(listOpen);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(keys, (std::vector<Key>{Key::accept, Key::accept, Key::accept}));
    EXPECT_EQ(field->text(), QStringLiteral("@pl"));  // no line break, no tab

    keys.clear();
    field->setText(QStringLiteral("plain"));
    turn();
    ASSERT_FALSE(listOpen);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("plain\n"));
    EXPECT_EQ(submits, 0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(field->text(), QStringLiteral("plain\n"));
    EXPECT_EQ(keys, (std::vector<Key>{Key::accept, Key::accept, Key::submit}));

    // Up and Down go to the box first and move the caret when it does not take them.
    keys.clear();
    field->setText(QStringLiteral("one\ntwo"));
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(keys, std::vector<Key>{Key::up});
    EXPECT_EQ(field->textCursor().blockNumber(), 0);
}

TEST_F(MentionFieldTest, InsertingAPickedOption) {
    struct Case {
        QString text;
        int caret;
        QString token;
        bool close;
        QString expected;
        int caretAfter;
        std::optional<qsizetype> atAfter;
    };
    const Case cases[] = {
        {QStringLiteral("cut @se"), 7, QStringLiteral("selected"), true, QStringLiteral("cut @selected "), 14, std::nullopt},
        {QStringLiteral("cut @se and"), 7, QStringLiteral("selected"), true, QStringLiteral("cut @selected and"), 14,
         std::nullopt},
        {QStringLiteral("trim @cl"), 8, QStringLiteral("clip:"), false, QStringLiteral("trim @clip:"), 11, 5},
    };
    for (const Case& c : cases) {
        field->setText(c.text);
        caretAt(c.caret);
        ASSERT_TRUE(controller.at.has_value()) << c.text.toStdString();
        written.clear();
        controller.insert(c.token, c.close);
        EXPECT_EQ(field->text(), c.expected);
        EXPECT_EQ(field->textCursor().position(), c.caretAfter) << c.text.toStdString();
        EXPECT_EQ(controller.at, c.atAfter) << c.text.toStdString();
        EXPECT_EQ(written, std::vector<QString>{c.expected});
        EXPECT_TRUE(field->hasFocus());
    }
    turn();
    EXPECT_EQ(last(), QStringLiteral("clip:"));  // the query goes on after an option that opens a list

    // Nothing without a query, or with the caret before the "@".
    field->setText(QStringLiteral("no query"));
    controller.insert(QStringLiteral("playhead"), true);
    EXPECT_EQ(field->text(), QStringLiteral("no query"));
    controller.at = 5;
    caretAt(2);
    controller.at = 5;
    controller.insert(QStringLiteral("playhead"), true);
    EXPECT_EQ(field->text(), QStringLiteral("no query"));
}

TEST_F(MentionFieldTest, MentionsAndTimesShowBoldWithoutEnteringTheUndoHistory) {
    type("@playhead at 0:05 ");
    const std::vector<std::pair<qsizetype, qsizetype>> bold{{0, 9}, {13, 4}};
    EXPECT_EQ(field->boldRanges(), bold);
    EXPECT_FALSE(QTextCursor(field->document()).charFormat().fontWeight() >= QFont::Bold);

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(field->text(), QStringLiteral("@playhead at 0:05 "));  // the first undo takes back typing
    EXPECT_TRUE(QStringLiteral("@playhead at 0:05 ").startsWith(field->text()));
    turn();
    EXPECT_EQ(written.back(), field->text());
}

TEST_F(MentionFieldTest, NothingChangesWhileAnInputMethodComposes) {
    type("@playhead ");
    const auto bold = field->boldRanges();
    ASSERT_EQ(bold.size(), 1u);
    const std::size_t reportsBefore = reports.size();
    const std::size_t writesBefore = written.size();

    QInputMethodEvent compose(QStringLiteral("@pl"), {});
    QCoreApplication::sendEvent(field, &compose);
    turn();
    EXPECT_TRUE(field->composing());
    EXPECT_EQ(written.size(), writesBefore);
    EXPECT_EQ(reports.size(), reportsBefore);
    EXPECT_EQ(field->boldRanges(), bold);
    field->setText(QStringLiteral("from outside"));  // ignored while composing
    EXPECT_EQ(field->text(), QStringLiteral("@playhead "));

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("@pl"));
    QCoreApplication::sendEvent(field, &commit);
    turn();
    EXPECT_FALSE(field->composing());
    EXPECT_EQ(written.back(), QStringLiteral("@playhead @pl"));
    EXPECT_EQ(last(), QStringLiteral("pl"));
    EXPECT_EQ(field->boldRanges(), bold);
}

}  // namespace
}  // namespace lumivane
