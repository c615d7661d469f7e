/*
 * Tests the input lock in two steps: first the bare verdict on hand-made events, then the event
 * filter that acts on such verdicts in a live window. The verdict tests fill an Event through the
 * two helpers, pass it to magicLockVerdict with the host window and the Space permission, and
 * compare the answer: stop, pass or blocked. The filter test counts what reaches a child view and
 * how often the stop and block callbacks run. The filter's lifetime is its scope, so the same
 * input is sent again after the closing brace to show that the view hears it once more.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

#include "assistant/show/MagicAnchors.h"
#include "assistant/show/MagicLock.h"

namespace lumivane {
namespace {

using Kind = MagicLock::Event::Kind;
using MagicLock::Verdict;

// Leaves the key fields at their defaults. The position is in the host's coordinates, and gestures
// are made here too because they also carry a place.
MagicLock::Event press(const QWidget* window, QPointF at, Kind kind = Kind::leftPress) {
    MagicLock::Event e;
    e.kind = kind;
    e.window = window;
    e.position = at;
    return e;
}

MagicLock::Event key(const QWidget* window, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MagicLock::Event e;
    e.kind = Kind::key;
    e.window = window;
    e.key = code;
    e.modifiers = modifiers;
    return e;
}

// A host window without a Magic button, and one other window of the program.
struct Windows {
    // Neither window is shown. The verdict needs just the window pointers and the host's size, so
    // resizing is enough.
    QWidget host;
    QWidget settings;
    Windows() {
        host.resize(1000, 600);
        settings.resize(300, 200);
    }
};

TEST(MagicLockVerdict, KeysFollowTheRulesWhateverCapsLockAndKeypadSay) {
    Windows w;
    const QWidget* h = &w.host;
    struct Case {
        const char* name;
        MagicLock::Event event;
        bool allowSpace;
        Verdict want;
    };
    // Neighbouring rows differ in one thing. Ctrl+M still passes with the keypad flag set, but
    // Ctrl+Q with Shift added is blocked, so extra real modifiers count and the keypad flag does
    // not. Permission for Space covers the bare key alone. A key aimed at the settings window
    // passes even when it is Escape, so other windows stay usable.
    const std::vector<Case> cases = {
        {"escape", key(h, Qt::Key_Escape), false, Verdict::stop},
        {"shift escape", key(h, Qt::Key_Escape, Qt::ShiftModifier), false, Verdict::stop},
        {"ctrl q", key(h, Qt::Key_Q, Qt::ControlModifier), false, Verdict::pass},
        {"ctrl h", key(h, Qt::Key_H, Qt::ControlModifier), false, Verdict::pass},
        {"ctrl m on the keypad", key(h, Qt::Key_M, Qt::ControlModifier | Qt::KeypadModifier), false, Verdict::pass},
        {"ctrl shift q", key(h, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier), false, Verdict::blocked},
        {"ctrl alt h", key(h, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier), false, Verdict::blocked},
        {"meta q", key(h, Qt::Key_Q, Qt::MetaModifier), false, Verdict::blocked},
        {"ctrl z", key(h, Qt::Key_Z, Qt::ControlModifier), false, Verdict::blocked},
        {"space allowed", key(h, Qt::Key_Space), true, Verdict::pass},
        {"space not allowed", key(h, Qt::Key_Space), false, Verdict::blocked},
        {"shift space allowed", key(h, Qt::Key_Space, Qt::ShiftModifier), true, Verdict::blocked},
        {"delete", key(h, Qt::Key_Delete), true, Verdict::blocked},
        {"escape in settings", key(&w.settings, Qt::Key_Escape), false, Verdict::pass},
        {"no window", key(nullptr, Qt::Key_Escape), false, Verdict::pass},
    };
    for (const Case& c : cases)
        EXPECT_EQ(magicLockVerdict(c.event, h, c.allowSpace), c.want) << c.name;
    EXPECT_EQ(magicLockVerdict(key(h, Qt::Key_Escape), nullptr, false), Verdict::pass) << "no host";
}

TEST(MagicLockVerdict, WithoutAMagicButtonTheTitleStripPassesUpToTwoHundredFromTheRight) {
    Windows w;
    const QWidget* h = &w.host;  // 1000 wide: the strip passes left of x = 800
    struct Case {
        QPointF at;
        Kind kind;
        Verdict want;
    };
    // Both limits are exclusive: 1000 - 200 = 800, so (799, 49) passes while x = 800 or y = 50 is
    // blocked. Inside the strip a left press passes, but a right or other press at the same point
    // (300, 10) does not.
    const std::vector<Case> cases = {
        {{300, 10}, Kind::leftPress, Verdict::pass},   {{799, 49}, Kind::leftPress, Verdict::pass},
        {{800, 10}, Kind::leftPress, Verdict::blocked}, {{300, 50}, Kind::leftPress, Verdict::blocked},
        {{500, 300}, Kind::leftPress, Verdict::blocked}, {{300, 10}, Kind::rightPress, Verdict::blocked},
        {{300, 10}, Kind::otherPress, Verdict::blocked}, {{300, 300}, Kind::gesture, Verdict::blocked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(magicLockVerdict(press(h, c.at, c.kind), h, true), c.want) << c.at.x() << "," << c.at.y();
}

// The filter on a real window: swallowed events never reach the view, a stop is reported once.
struct Target : QWidget {
    // The handlers count and do nothing else. mousePressEvent counts any button, so a right click
    // that slipped through would show in presses as well as in menus.
    int presses = 0, keys = 0, wheels = 0, menus = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

TEST(MagicLockFilter, SwallowsWhatTheLockBlocksAndStopsOnEscape) {
    QWidget host;
    host.resize(800, 500);
    auto* view = new Target;
    view->setParent(&host);
    // The view starts at y = 100, so a click at (100, 100) in it lands at y = 200 in the host,
    // well below the title strip where a left press would pass.
    view->setGeometry(0, 100, 800, 400);
    view->setFocusPolicy(Qt::StrongFocus);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    view->setFocus();
    int stops = 0, blocks = 0;
    {
        MagicLockFilter filter(MagicLockFilter::locking(&host, false, [&] { ++stops; }, [&] { ++blocks; }));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(100, 100));
        QTest::keyClick(view, Qt::Key_A);
        QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        EXPECT_EQ(view->presses, 0);
        EXPECT_EQ(view->menus, 0);
        EXPECT_EQ(view->keys, 0);
        EXPECT_EQ(view->wheels, 0);
        // Left click, right click, key and wheel make four. A click and a key stroke each also
        // send a release, which must not be reported as a second block.
        EXPECT_EQ(blocks, 4);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(view->keys, 0);
    }
    // Without the filter every event goes through again.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClick(view, Qt::Key_A);
    // Exactly one each: what the filter swallowed was dropped, not kept and delivered later.
    EXPECT_EQ(view->presses, 1);
    EXPECT_EQ(view->keys, 1);
}

}  // namespace
}  // namespace lumivane
