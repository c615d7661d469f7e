// Font families by their names: the foundry tags of the font database left off, each family once.
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

#include "render/FontFamilies.h"
#include "render/TextRenderer.h"
#include "render/support/TitleStyle.h"

namespace lumivane {
namespace {

TEST(FontFamilies, AreNamedWithoutFoundryTagsAndListedOnce) {
    const struct {
        const char* what;
        QStringList given;
        QStringList names;
    } cases[] = {
        {"two foundries of one family", {"URW Gothic [UKWN]", "URW Gothic [urw]"}, {"URW Gothic"}},
        {"a tagged family among plain ones", {"DejaVu Sans", "URW Gothic [urw]", "Noto Serif", "URW Gothic [UKWN]"},
         {"DejaVu Sans", "URW Gothic", "Noto Serif"}},
        {"one foundry's tag beside the plain name", {"Nimbus Sans", "Nimbus Sans [urw]"}, {"Nimbus Sans"}},
        {"brackets that are no tag", {"[Brackets]", "Odd [one] name"}, {"[Brackets]", "Odd [one] name"}},
        {"blanks and an empty name", {"  P052 [urw] ", ""}, {"P052"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(familyNames(c.given), c.names);
    }
}

TEST(FontFamilies, EveryInstalledFamilyIsListedOnceByTheNameThatDrawsIt) {
    const QStringList names = installedFontFamilies();
    for (const QString& family : QFontDatabase::families()) {
        const QString name = untaggedFamily(family);
        SCOPED_TRACE(family.toStdString());
        EXPECT_EQ(names.count(name), 1);
        // A tagged family's own name, and the full name of one of its fonts ("URW Gothic Demi"), draw
        // a title in one of its foundries' fonts.
        if (name != family) {
            EXPECT_TRUE(QFontDatabase::hasFamily(name));
            EXPECT_EQ(untaggedFamily(QFontInfo(QFont(name)).family()), name);
            const QStringList styles = QFontDatabase::styles(name);
            ASSERT_FALSE(styles.isEmpty());
            TextStyle style = testsupport::titled("x");
            style.fontName = (name + QLatin1Char(' ') + styles.back()).toStdString();
            EXPECT_EQ(untaggedFamily(QFontInfo(TextRenderer::font(style, 40)).family()), name) << style.fontName;
        }
    }
}

}  // namespace
}  // namespace lumivane
