// Parked cursors of outside agents and the arrow picture every agent cursor shares.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <cmath>

#include "assistant/show/AgentPresence.h"
#include "assistant/show/CursorArt.h"
#include "support/ManualClock.h"

namespace lumivane::testsupport {
namespace {

struct PresenceFixture : ::testing::Test {
    ManualClock clock{500};
    AgentPresence presence{clock.clock()};
    QWidget host;
    QPushButton* button = nullptr;

    void SetUp() override {
        host.resize(800, 600);
        button = new QPushButton(QStringLiteral("Under"), &host);
        button->setGeometry(280, 380, 120, 80);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    // Moves the clock to `age` seconds after the cursor was parked and runs one frame.
    void tickAt(const AgentPresence::Parked& entry, double age) {
        clock.set(entry.since + age);
        presence.tick();
    }
};

TEST_F(PresenceFixture, AParkedCursorBobsStaysTwelveSecondsFadesAndGoesWithItsTimer) {
    presence.park(&host, QStringLiteral("Claude"), QColor(217, 120, 87), QPointF(300, 400));
    ASSERT_EQ(presence.parked().size(), 1u);
    const AgentPresence::Parked entry = presence.parked().front();
    EXPECT_EQ(entry.at, QPointF(300, 400));
    EXPECT_DOUBLE_EQ(entry.since, 500);
    EXPECT_TRUE(presence.ticking());
    // Shown at once, in place, bobbing in its own phase.
    const int p = AgentPresence::phase(QStringLiteral("Claude"));
    EXPECT_GE(p, -6);
    EXPECT_LE(p, 6);
    EXPECT_DOUBLE_EQ(presence.parked().front().opacity, 1);
    EXPECT_NEAR(presence.parked().front().position.y(), 400 + 2 * std::sin(p + 2.2 * 500), 1e-9);
    EXPECT_DOUBLE_EQ(presence.parked().front().position.x(), 300);

    // The overlay covers the host, follows its size and never takes a click.
    ASSERT_TRUE(presence.overlay());
    EXPECT_EQ(presence.overlay()->parentWidget(), &host);
    EXPECT_EQ(presence.overlay()->geometry(), host.rect());
    EXPECT_EQ(host.childAt(QPoint(305, 410)), button);
    host.resize(900, 640);
    presence.tick();
    EXPECT_EQ(presence.overlay()->geometry(), host.rect());

    const struct {
        double age;
        double opacity;
    } fade[] = {{6, 1}, {12, 1}, {12.1, 0.8}, {12.25, 0.5}, {12.5, 0}};
    for (const auto& [age, opacity] : fade) {
        tickAt(entry, age);
        ASSERT_EQ(presence.parked().size(), 1u) << age;
        EXPECT_NEAR(presence.parked().front().opacity, opacity, 1e-9) << age;
    }
    tickAt(entry, 12.51);
    EXPECT_TRUE(presence.parked().empty());
    EXPECT_FALSE(presence.ticking());
    EXPECT_TRUE(presence.overlay()) << "the overlay stays, empty";
}

TEST_F(PresenceFixture, ReparkingReusesTheCursorAndRestartsItsTimeWhileOthersKeepTheirOwn) {
    presence.park(&host, QStringLiteral("Claude"), Qt::red, QPointF(100, 100));
    clock.advance(2);
    presence.park(&host, QStringLiteral("Codex"), Qt::green, QPointF(200, 100));
    const qint64 arrow = presence.find(QStringLiteral("Claude"))->arrow.cacheKey();
    clock.advance(5);
    presence.park(&host, QStringLiteral("Claude"), Qt::red, QPointF(150, 120));
    ASSERT_EQ(presence.parked().size(), 2u);
    EXPECT_EQ(presence.parked()[0].name, QStringLiteral("Claude")) << "it keeps its place in the stack";
    EXPECT_EQ(presence.parked()[0].at, QPointF(150, 120));
    EXPECT_EQ(presence.parked()[0].arrow.cacheKey(), arrow);

    // Codex was parked at 502 and fades on its own clock; Claude's time restarted at 507.
    clock.set(502 + 12.25);
    presence.tick();
    EXPECT_NEAR(presence.find(QStringLiteral("Codex"))->opacity, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(presence.find(QStringLiteral("Claude"))->opacity, 1);
    for (const auto& entry : presence.parked())
        EXPECT_NEAR(entry.position.y() - entry.at.y(), 2 * std::sin(AgentPresence::phase(entry.name) + 2.2 * clock.now()), 1e-9);
    clock.set(507 + 12.6);
    presence.tick();
    EXPECT_TRUE(presence.parked().empty());
    EXPECT_FALSE(presence.ticking());
}

TEST_F(PresenceFixture, UnparkingAnswersThePointOnceAndTheTimerStopsAtTheNextFrame) {
    EXPECT_FALSE(presence.unpark(QStringLiteral("Claude")));
    presence.park(&host, QStringLiteral("Claude"), Qt::red, QPointF(120, 80));
    clock.advance(5);
    EXPECT_EQ(presence.unpark(QStringLiteral("Claude")), QPointF(120, 80));
    EXPECT_FALSE(presence.unpark(QStringLiteral("Claude")));
    EXPECT_TRUE(presence.parked().empty());
    presence.tick();
    EXPECT_FALSE(presence.ticking());
}

TEST_F(PresenceFixture, AnotherHostTakesTheOverlayAndWhatWasParkedOverTheFirstGoes) {
    presence.park(&host, QStringLiteral("Claude"), Qt::red, QPointF(120, 80));
    QWidget other;
    other.resize(400, 300);
    other.show();
    presence.attach(&other);
    EXPECT_EQ(presence.overlay()->parentWidget(), &other);
    EXPECT_TRUE(presence.parked().empty());
}

// The arrow: the colour inside, a white edge, a soft black shadow below, made once per colour and scale.
TEST(CursorArrow, FillsTheColourOverABlurredShadowWithAWhiteEdge) {
    const QColor blue = QColor::fromRgbF(0.2f, 0.3f, 0.9f);
    const QImage arrow = cursorArrowImage(blue, 2);
    ASSERT_FALSE(arrow.isNull());
    EXPECT_EQ(arrow.size(), QSize(36, 48));
    EXPECT_DOUBLE_EQ(arrow.devicePixelRatio(), 2);
    EXPECT_EQ(arrow.format(), QImage::Format_ARGB32_Premultiplied);
    // Points are pixels / 2.
    const QRgb inside = arrow.pixel(8, 20);  // (4, 10): inside the arrow
    EXPECT_EQ(qAlpha(inside), 255);
    EXPECT_NEAR(qRed(inside), blue.red(), 2);
    EXPECT_NEAR(qBlue(inside), blue.blue(), 2);
    const QRgb edge = arrow.pixel(4, 20);  // (2, 10): on the left edge
    EXPECT_GT(qRed(edge), 200);
    EXPECT_GT(qGreen(edge), 200);
    const QRgb shadow = arrow.pixel(4, 40);  // (2, 20): below the arrow's lower corner, outside its edge
    EXPECT_GT(qAlpha(shadow), 5);
    EXPECT_LT(qAlpha(shadow), 140);
    EXPECT_LT(qRed(shadow) + qGreen(shadow) + qBlue(shadow), 10);
    const QRgb above = arrow.pixel(2, 0);  // (1, 0): the shadow lies lower, not higher
    EXPECT_LT(qAlpha(above), qAlpha(shadow));
    EXPECT_EQ(qAlpha(arrow.pixel(34, 2)), 0);  // far from the arrow

    EXPECT_EQ(cursorArrowImage(blue, 2).cacheKey(), arrow.cacheKey());
    EXPECT_NE(cursorArrowImage(Qt::red, 2).cacheKey(), arrow.cacheKey());
    EXPECT_EQ(cursorArrowImage(blue, 1).size(), QSize(18, 24));
}

}  // namespace
}  // namespace lumivane::testsupport
