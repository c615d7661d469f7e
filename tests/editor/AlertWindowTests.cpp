// The program's alert window: its responses, where it stands over the main window, what a close or
// Escape answers, the input it drops before it is on screen, and how it looks.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

#include "editor/AlertWindow.h"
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
