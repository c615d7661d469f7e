// The program's icon, built in as the resource "AppIcon".
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include "app/AppIcon.h"

namespace lumivane {
namespace {

TEST(AppIcon, TheBuiltInPictureBecomesTheWindowIcon) {
    QGuiApplication::setWindowIcon(QIcon());
    ASSERT_TRUE(applyAppIcon());
    const QImage picture(QStringLiteral(":/AppIcon"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(256, 256));
    // A rounded square on a clear ground: the corners let the desktop through, the middle does not.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(255, 255)), 0);
    EXPECT_EQ(qAlpha(picture.pixel(128, 128)), 255);

    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(256, 256).toImage().convertToFormat(QImage::Format_ARGB32).pixel(128, 128),
              picture.convertToFormat(QImage::Format_ARGB32).pixel(128, 128));
    QGuiApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace lumivane
