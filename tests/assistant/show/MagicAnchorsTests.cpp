#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "assistant/show/MagicAnchors.h"

namespace lumivane {
namespace {

// A shown window with room for views placed by hand. Keys are made unique per test: the registry lives
// for the whole process.
struct AnchorWindow {
    QWidget window;
    AnchorWindow() {
        window.resize(600, 400);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* child(QRect at, QWidget* parent = nullptr) {
        auto* view = new QWidget(parent ? parent : &window);
        view->setGeometry(at);
        view->show();
        return view;
    }
};

TEST(MagicAnchors, AViewPutTwiceStandsOnceAtTheEndAndAnEmptyKeyIsIgnored) {
    AnchorWindow w;
    QWidget* a = w.child({0, 0, 10, 10});
    QWidget* b = w.child({20, 0, 10, 10});
    MagicAnchors::put("twice", a);
    MagicAnchors::put("twice", b);
    MagicAnchors::put("twice", a);
    const auto list = MagicAnchors::entries("twice");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].data(), b);
    EXPECT_EQ(list[1].data(), a);

    MagicAnchors::put("", a);
    EXPECT_TRUE(MagicAnchors::entries("").empty());
    EXPECT_FALSE(MagicAnchors::frame(""));
    EXPECT_FALSE(MagicAnchors::frame("never put"));
}

TEST(MagicAnchors, TheShownViewAnswersAndOfTwoShownTheOneShownLast) {
    AnchorWindow w;
    QWidget* picture = w.child({10, 300, 100, 50});
    QWidget* hiddenParent = w.child({200, 0, 300, 300});
    QWidget* cover = w.child({0, 0, 50, 50}, hiddenParent);
    MagicAnchors::put("viewer-a", picture);
    MagicAnchors::put("viewer-a", cover);
    hiddenParent->hide();  // the newer entry sits in a hidden ancestor
    EXPECT_EQ(MagicAnchors::frame("viewer-a"), QRect(10, 300, 100, 50));

    // Both shown: the one that was shown last answers, whatever the order of putting.
    hiddenParent->show();
    EXPECT_EQ(MagicAnchors::frame("viewer-a"), QRect(200, 0, 50, 50));
    picture->hide();
    picture->show();
    EXPECT_EQ(MagicAnchors::frame("viewer-a"), QRect(10, 300, 100, 50));

    // A view taken out of its window answers none; moved into one, it is put again and answers.
    QWidget* loose = w.child({0, 0, 30, 30});
    MagicAnchors::put("viewer-b", loose);
    loose->setParent(nullptr);
    EXPECT_FALSE(MagicAnchors::frame("viewer-b"));
    loose->setParent(hiddenParent);
    loose->setGeometry(5, 6, 30, 30);
    loose->show();
    EXPECT_EQ(MagicAnchors::frame("viewer-b"), QRect(205, 6, 30, 30));
}

TEST(MagicAnchors, AFreedViewAnswersNoneAndTheTopOfTheWindowHasASmallY) {
    AnchorWindow w;
    auto* top = w.child({40, 0, 100, 20});
    MagicAnchors::put("gone", top);
    EXPECT_EQ(MagicAnchors::frame("gone")->y(), 0);
    EXPECT_EQ(MagicAnchors::view("gone"), top);
    delete top;
    EXPECT_FALSE(MagicAnchors::frame("gone"));
    EXPECT_EQ(MagicAnchors::view("gone"), nullptr);

    // A view inside a nested one: its place in the window, not in its parent.
    QWidget* panel = w.child({100, 200, 300, 150});
    MagicAnchors::put("nested", w.child({10, 20, 30, 40}, panel));
    EXPECT_EQ(MagicAnchors::frame("nested"), QRect(110, 220, 30, 40));
}

TEST(MagicAnchors, ItemsAreFoundThroughTheirShownOwnerWhenNoViewCarriesTheKey) {
    AnchorWindow w;
    QWidget* owner = w.child({50, 60, 200, 200});
    MagicAnchors::putItems(owner, [](const QString& key) -> std::optional<QRect> {
        if (key == "ITEM-1") return QRect(0, 10, 20, 20);
        return std::nullopt;
    });
    EXPECT_EQ(MagicAnchors::frame("ITEM-1"), QRect(50, 70, 20, 20));
    EXPECT_FALSE(MagicAnchors::frame("ITEM-2"));
    owner->hide();
    EXPECT_FALSE(MagicAnchors::frame("ITEM-1"));
}

}  // namespace
}  // namespace lumivane
