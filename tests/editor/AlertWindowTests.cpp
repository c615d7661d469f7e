// The program's alert window: its responses, where it stands over the main window, what a close or
// Escape answers, the input it drops before it is on screen, and how it looks.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "editor/AlertWindow.h"
#include "editor/DisplayClock.h"
#include "settings/Palette.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

LumivaneAlert saveAlert() {
    LumivaneAlert alert;
    alert.messageText = "Save changes to \u201CUntitled\u201D?";
    alert.informativeText = "Your changes will be lost if you don't save them.";
    alert.addButton("Save");
    alert.addButton("Cancel");
    alert.addButton("Don't Save", "Ctrl+D");
    return alert;
}

// Runs the alert; as soon as it is on screen and takes input, `act` is called with it.
int runWith(AlertWindow& alert, const std::function<void(AlertWindow&)>& act) {
    QTimer poll;
    bool acted = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (acted || !alert.isVisible() || !alert.acceptsInput()) return;
        acted = true;
        act(alert);
    });
    poll.start(5);
    return alert.runModal();
}

TEST(AlertWindow, EachButtonAnswersWithItsPlace) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        AlertWindow alert(saveAlert());
        EXPECT_EQ(runWith(alert, [i](AlertWindow& a) { QTest::mouseClick(a.button(i), Qt::LeftButton); }), 1000 + i);
    }
    // Return presses the first, the default; Ctrl+D the third.
    AlertWindow byReturn(saveAlert());
    EXPECT_EQ(runWith(byReturn, [](AlertWindow& a) { QTest::keyClick(&a, Qt::Key_Return); }), 1000);
    AlertWindow byShortcut(saveAlert());
    EXPECT_EQ(runWith(byShortcut, [](AlertWindow& a) { QTest::keyClick(&a, Qt::Key_D, Qt::ControlModifier); }), 1002);
}

TEST(AlertWindow, AnAlertWithoutButtonsShowsOK) {
    LumivaneAlert alert;
    alert.messageText = "Done";
    AlertWindow window(alert);
    ASSERT_NE(window.button(0), nullptr);
    EXPECT_EQ(window.button(0)->text(), "OK");
    EXPECT_EQ(runWith(window, [](AlertWindow& a) { QTest::mouseClick(a.button(0), Qt::LeftButton); }), 1000);
}

TEST(AlertWindow, ACloseOrEscapeAnswersCancelNeverTheDefault) {
    LumivaneAlert discard;
    discard.messageText = "Discard unsaved changes?";
    discard.addButton("Discard");
    discard.addButton("Cancel");
    AlertWindow closed(discard);
    EXPECT_EQ(runWith(closed, [](AlertWindow& a) { a.close(); }), 1001);
    AlertWindow escaped(discard);
    EXPECT_EQ(runWith(escaped, [](AlertWindow& a) { QTest::keyClick(&a, Qt::Key_Escape); }), 1001);

    // Without a Cancel button: one past the last button.
    LumivaneAlert notice;
    notice.messageText = "Nothing to caption";
    notice.addButton("OK");
    notice.addButton("Discard");
    AlertWindow noCancel(notice);
    EXPECT_EQ(runWith(noCancel, [](AlertWindow& a) { a.close(); }), 1002);
    EXPECT_EQ(AlertWindow::cancelResponse(notice), 1002);
}

TEST(AlertWindow, InputQueuedBeforeItIsOnScreenIsDropped) {
    AlertWindow alert(saveAlert());
    // A Return typed just before the alert opened would press its default button.
    QCoreApplication::postEvent(&alert, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(&alert, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    EXPECT_FALSE(alert.acceptsInput());
    EXPECT_EQ(runWith(alert, [](AlertWindow& a) { QTest::mouseClick(a.button(1), Qt::LeftButton); }), 1001);
}

// Key presses and clicks timed on the display's clock, sent straight to the alert's widgets.
struct TimedInput {
    static std::unique_ptr<QKeyEvent> key(QEvent::Type type, std::uint64_t at, Qt::Key code = Qt::Key_Return) {
        auto event = std::make_unique<QKeyEvent>(type, code, Qt::NoModifier, code == Qt::Key_Space ? " " : "");
        event->setTimestamp(at);
        return event;
    }
    static void press(AlertWindow& a, std::uint64_t at, Qt::Key code = Qt::Key_Return) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QApplication::sendEvent(a.focusWidget() ? a.focusWidget() : &a, key(type, at, code).get());
    }
};

// The display's clock read off the key that asked for the alert: the person pressed it at `displayAt`
// on the display's clock, while this process's own clock stands still at `processAt`.
void openedByAKeyAt(std::uint64_t displayAt, std::uint64_t processAt) {
    DisplayClock::setProcessClock([processAt] { return processAt; });
    DisplayClock::observe(displayAt);
}

void restoreClocks() {
    DisplayClock::setProcessClock({});
    DisplayClock::forget();
}

// Input the window system timed before the alert showed and hands over only once the alert takes input
// (on a busy machine, or through an input method) is dropped; what the person does after it showed is
// the answer. The clocks stand still, so "before" and "after" are exact.
TEST(AlertWindow, InputTimedBeforeItShowsNeverAnswersIt) {
    constexpr std::uint64_t shownAt = 500'000;
    const auto click = [](QWidget* button, std::uint64_t at) {
        const QPointF centre = QRectF(button->rect()).center();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            event.setTimestamp(at);
            QApplication::sendEvent(button, &event);
        }
    };
    const auto pressReturn = [&](AlertWindow& a, std::uint64_t at) { TimedInput::press(a, at); };
    struct Case {
        const char* what;
        std::function<void(AlertWindow&)> early;  // made before it showed, or before it could be read
        std::function<void(AlertWindow&)> answer;  // made after
        int response;
    };
    const Case cases[] = {
        {"a Return, then a click on Cancel", [&](AlertWindow& a) { pressReturn(a, shownAt - 20); },
         [&](AlertWindow& a) { click(a.button(1), shownAt + 200); }, 1001},
        {"a Return, then a Return", [&](AlertWindow& a) { pressReturn(a, shownAt - 1); },
         [&](AlertWindow& a) { pressReturn(a, shownAt + 200); }, 1000},
        {"the second click of a double click on Save, then Escape", [&](AlertWindow& a) { click(a.button(0), shownAt - 5); },
         [&](AlertWindow& a) { QTest::keyClick(&a, Qt::Key_Escape); }, 1001},
        // The window system may show the alert before the hand has typed on: a Return 30 ms after it
        // appeared was typed ahead too.
        {"a Return as it appears, then a click on Cancel", [&](AlertWindow& a) { pressReturn(a, shownAt + 30); },
         [&](AlertWindow& a) { click(a.button(1), shownAt + 400); }, 1001},
        {"a click on Save as it appears, then a Return", [&](AlertWindow& a) { click(a.button(0), shownAt + 120); },
         [&](AlertWindow& a) { pressReturn(a, shownAt + 400); }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openedByAKeyAt(shownAt, shownAt);
        AlertWindow alert(saveAlert());
        bool askingAfterEarlyInput = false;
        EXPECT_EQ(runWith(alert,
                          [&](AlertWindow& a) {
                              c.early(a);
                              askingAfterEarlyInput = a.isVisible();
                              c.answer(a);
                          }),
                  c.response);
        EXPECT_TRUE(askingAfterEarlyInput);
    }
    restoreClocks();
}

// The display's clock may be far from this machine's (a display served from another machine): what was
// typed ahead is measured by the display's own time, so the alert is never deaf to an answer and never
// takes a key typed before it.
TEST(AlertWindow, TypedAheadIsMeasuredOnTheDisplaysClock) {
    constexpr std::uint64_t processAt = 900'000;
    struct Case {
        const char* what;
        std::int64_t displayAhead;  // the display's clock minus this process's, in milliseconds
        std::uint64_t answerAfter;  // when Return is pressed, after the alert appeared
    };
    const Case cases[] = {
        {"display 5 s behind, Return after 0.3 s", -5000, 300},
        {"display 5 s behind, Return after 1 s", -5000, 1000},
        {"display 5 s behind, Return after 3 s", -5000, 3000},
        {"display 5 s ahead, Return after 0.3 s", 5000, 300},
        {"display 5 s ahead, Return after 3 s", 5000, 3000},
        {"display 40 s behind, Return after 0.3 s", -40000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t shownAt = processAt + c.displayAhead;
        openedByAKeyAt(shownAt, processAt);
        AlertWindow alert(saveAlert());
        bool askingAfterTypedAhead = false;
        const int response = runWith(alert, [&](AlertWindow& a) {
            // A Return typed with the key that asked, then the answer.
            TimedInput::press(a, shownAt + 20);
            askingAfterTypedAhead = a.isVisible();
            TimedInput::press(a, shownAt + c.answerAfter);
            if (a.isVisible()) a.done(-1);  // deaf to the answer
        });
        EXPECT_TRUE(askingAfterTypedAhead) << "a Return typed ahead never answers it";
        EXPECT_EQ(response, 1000) << "the answer is heard";
    }
    restoreClocks();
}

// Return presses the first button while the focus is where the alert put it; once the person moves
// the focus to a button with Tab, Return and Space press that button, the one drawn focused.
TEST(AlertWindow, ReturnAndSpacePressTheButtonThePersonFocused) {
    struct Case {
        const char* what;
        LumivaneAlert (*make)();
        int tabs;  // Tab presses from where the focus opens
        Qt::Key key;
    };
    const auto discard = [] {
        LumivaneAlert alert;
        alert.messageText = "Discard unsaved changes?";
        alert.addButton("Discard");
        alert.addButton("Cancel");
        return alert;
    };
    const Case cases[] = {
        {"save alert, focus untouched, Return", saveAlert, 0, Qt::Key_Return},
        {"save alert, focus untouched, Enter", saveAlert, 0, Qt::Key_Enter},
        {"discard alert, focus untouched, Return", discard, 0, Qt::Key_Return},
        {"save alert, Tab once, Return", saveAlert, 1, Qt::Key_Return},
        {"save alert, Tab twice, Return", saveAlert, 2, Qt::Key_Return},
        {"save alert, Tab three times, Return", saveAlert, 3, Qt::Key_Return},
        {"save alert, Tab once, Space", saveAlert, 1, Qt::Key_Space},
        {"save alert, Tab twice, Space", saveAlert, 2, Qt::Key_Space},
        {"save alert, Tab three times, Space", saveAlert, 3, Qt::Key_Space},
        {"discard alert, Tab once, Return", discard, 1, Qt::Key_Return},
        {"discard alert, Tab twice, Return", discard, 2, Qt::Key_Return},
        {"discard alert, Tab twice, Space", discard, 2, Qt::Key_Space},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlertWindow alert(c.make());
        int expected = -2;
        const int response = runWith(alert, [&](AlertWindow& a) {
            for (int k = 0; k < c.tabs; ++k) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // What the person sees focused is what the key presses; with the focus untouched, the first.
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            expected = 1000;
            if (c.tabs > 0) {
                ASSERT_NE(focused, nullptr) << "Tab lands on a button";
                for (int i = 0; a.button(i); ++i) {
                    if (a.button(i) == focused) expected = 1000 + i;
                }
                if (c.tabs == 2) {
                    EXPECT_NE(expected, 1000) << "two Tabs move off the first button";
                }
            }
            EXPECT_EQ(a.returnButton(), c.key == Qt::Key_Space && c.tabs == 0 ? a.returnButton() : a.button(expected - 1000));
            QTest::keyClick(QApplication::focusWidget(), c.key);
            if (a.isVisible()) a.done(-1);  // the key did nothing
        });
        EXPECT_EQ(response, expected);
    }
}

// The missing-media alert for these names, as the library asks it.
LumivaneAlert missingMediaAlert(const std::vector<std::string>& names) {
    LumivaneAlert alert;
    alert.messageText = std::to_string(names.size()) + " media files are missing";
    for (std::size_t i = 0; i < names.size(); ++i) alert.informativeText += (i ? "\n" : "") + names[i];
    alert.informativeText += "\n\nLocate one and any others in the same folder are found too.";
    alert.addButton("Locate\u2026");
    alert.addButton("Not Now");
    return alert;
}

// Each of the alert's texts has the room its wrapped lines take and runs past no edge of what holds it:
// the alert, or the scrolled column when the texts scroll.
void expectTextsWhole(AlertWindow& alert) {
    auto* scroller = alert.findChild<QScrollArea*>();
    QWidget* content = scroller ? scroller->widget() : &alert;
    for (QLabel* label : alert.findChildren<QLabel*>()) {
        if (label->objectName() == "icon") continue;
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_LE(label->minimumSizeHint().width(), label->width());
        const QRect inContent(label->mapTo(content, QPoint()), label->size());
        EXPECT_TRUE(content->rect().contains(inContent));
    }
    if (scroller) {
        EXPECT_TRUE(alert.rect().contains(QRect(scroller->mapTo(&alert, QPoint()), scroller->size())));
    }
}

int scrollRange(const AlertWindow& alert) {
    const auto* scroller = alert.findChild<QScrollArea*>();
    return scroller ? scroller->verticalScrollBar()->maximum() : 0;
}

TEST(AlertWindowHeight, ItTakesTheHeightItsTextsNeed) {
    // Names that wrap at their spaces, names with none (broken where they must be), and a short list.
    struct Case {
        std::string picture;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"spaces",
         {"Harbour interview with the master of the port, second camera angle, take 03.mp4",
          "Drone flight over the northern breakwater at sunrise in strong wind.mov",
          "Ambient sound of gulls and rigging recorded by the lighthouse.wav"}},
        {"unbroken",
         {"Harbour_interview_with_the_master_of_the_port_second_camera_take_03.mp4", "C0001.mp4",
          "Drone-flight-over-the-northern-breakwater-at-sunrise-in-strong-wind.mov"}},
        {"short", {"C0001.mp4", "C0002.mp4", "C0001.mp4"}},
    };
    const std::string scale = std::to_string(qRound(qApp->devicePixelRatio()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        AlertWindow alert(missingMediaAlert(c.names));
        alert.show();
        QApplication::processEvents();
        testsupport::saveScreen(alert, "alert-missing-media-" + c.picture + "-scale" + scale, qApp->devicePixelRatio());
        expectTextsWhole(alert);
        // All of it fits: nothing to scroll.
        EXPECT_EQ(scrollRange(alert), 0);
        alert.close();
    }
}

TEST(AlertWindowHeight, TextsTallerThanTheScreenScroll) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back("Scene " + std::to_string(i) + " of the long night shoot by the harbour.mp4");
    LumivaneAlert tall = missingMediaAlert(names);
    AlertWindow alert(tall);
    alert.show();
    QApplication::processEvents();
    testsupport::saveScreen(alert, "alert-scrolling-scale" + std::to_string(qRound(qApp->devicePixelRatio())),
                            qApp->devicePixelRatio());
    ASSERT_NE(alert.screen(), nullptr);
    EXPECT_LE(alert.height(), alert.screen()->availableGeometry().height());
    expectTextsWhole(alert);
    // The last line is reached by scrolling to the end.
    auto* scroller = alert.findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    auto* informative = alert.findChild<QLabel*>("informative");
    const QPoint bottom = informative->mapTo(scroller->viewport(), QPoint(0, informative->height()));
    EXPECT_LE(bottom.y(), scroller->viewport()->height());
    // The buttons stay in view below the texts.
    const QRect button(alert.button(0)->mapTo(&alert, QPoint()), alert.button(0)->size());
    EXPECT_TRUE(alert.rect().contains(button));
    alert.close();
}

TEST(AlertWindow, ItStandsCentredAndATenthAboveTheMainWindowsCentre) {
    // The arithmetic, with halves away from zero: 1001 wide, 380 wide alert → 310.5 → 311.
    EXPECT_EQ(AlertWindow::placement(QRect(0, 0, 1000, 700), QSize(380, 150)), QPoint(310, 205));
    EXPECT_EQ(AlertWindow::placement(QRect(0, 0, 1001, 700), QSize(380, 150)), QPoint(311, 205));
    EXPECT_EQ(AlertWindow::placement(QRect(100, 50, 1000, 700), QSize(380, 151)), QPoint(410, 255));

    QWidget main;
    main.setObjectName("main");
    main.setGeometry(120, 90, 1000, 700);
    main.show();
    AlertWindow alert(saveAlert());
    EXPECT_EQ(alert.owner(), &main);
    QPoint placedAt;
    runWith(alert, [&](AlertWindow& a) {
        placedAt = a.frameGeometry().topLeft();
        a.close();
    });
    EXPECT_EQ(placedAt, AlertWindow::placement(main.frameGeometry(), alert.frameGeometry().size()));
}

TEST(AlertWindow, TheDefaultButtonIsOnTheAccentWithABlackTitle) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        SCOPED_TRACE(std::string(rawValue(theme)));
        testsupport::useTheme(theme);
        AlertWindow alert(saveAlert());
        alert.show();
        QApplication::processEvents();
        testsupport::saveScreen(alert, "alert-" + std::string(rawValue(theme)));

        const QImage button = testsupport::renderAlone(*alert.button(0));
        const QColor accent = Palette::accentColor();
        int onAccent = 0, black = 0;
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x) {
                const QColor c = button.pixelColor(x, y);
                if (std::abs(c.red() - accent.red()) < 6 && std::abs(c.green() - accent.green()) < 6 &&
                    std::abs(c.blue() - accent.blue()) < 6)
                    ++onAccent;
                if (c.alpha() > 200 && c.red() + c.green() + c.blue() < 90) ++black;
            }
        EXPECT_GT(onAccent, button.width() * button.height() / 2);
        EXPECT_GT(black, 10);  // the title's strokes
        alert.close();
    }
}

}  // namespace
}  // namespace lumivane
