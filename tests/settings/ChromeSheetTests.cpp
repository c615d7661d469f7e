/*
 * Lays out the shared chrome widgets in one fixed-width panel, draws that panel once per theme and
 * stacks the pictures into a single saved image. The widgets are built once and pick up their
 * colours as they paint, so a change of theme needs no rebuilding. Hover and drag looks are put on
 * with sent events before the first picture and stay on for all four. Besides the saved file, the
 * test checks one background pixel of each picture against the palette of its theme.
 */
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <vector>

#include <gtest/gtest.h>

#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/IconButton.h"
#include "settings/LineIcon.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/Splitter.h"
#include "settings/SymbolRegistry.h"
#include "settings/ThemeChoice.h"
#include "support/EventLoop.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

// The themes that are drawn, in the order their sections are stacked. auto_ gets a tile on the
// sheet but no section.
constexpr AppTheme themes[] = {AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light};

// A panel that fills itself with one palette colour as it paints.
class Swatch : public QWidget {
public:
    // Takes the palette function, not a colour, so the colour is asked for at each paint and
    // follows the active theme.
    explicit Swatch(QColor (*colour)()) : colour_(colour) { setMinimumSize(60, 48); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_()); }

private:
    QColor (*colour_)();
};

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(interfaceFont(11, QFont::DemiBold));
    // A palette role instead of a fixed colour lets the caption change along with the palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Every shared chrome view in one panel, drawn in whichever theme is active when it paints.
struct ChromeSheet {
    ChromeSheet() {
        sheet.setAutoFillBackground(true);
        // The fixed width makes all sections equally wide, which the stacking at the end relies
        // on.
        sheet.setFixedWidth(620);
        auto* column = new QVBoxLayout(&sheet);
        column->setContentsMargins(16, 14, 16, 16);
        column->setSpacing(8);

        // Left empty here; the test writes the theme's name into it before each picture.
        title = new QLabel;
        title->setFont(interfaceFont(15, QFont::Bold));
        column->addWidget(title);

        column->addWidget(caption("Line icons"));
        auto* lines = new QHBoxLayout;
        // The name is handed over with its length, so it need not end in a null character.
        for (const auto name : LineIcon::names) lines->addWidget(new Glyph(QString::fromUtf8(name.data(), name.size()), 16));
        lines->addStretch();
        column->addLayout(lines);

        column->addWidget(caption("Symbols"));
        auto* symbols = new QHBoxLayout;
        for (const auto name : SymbolRegistry::names())
            symbols->addWidget(new Glyph(QString::fromUtf8(name.data(), name.size()), 16, QFont::Medium));
        symbols->addWidget(new Glyph("solid", 16));
        symbols->addWidget(new Glyph("textformat", 16));
        symbols->addStretch();
        column->addLayout(symbols);

        column->addWidget(caption("Theme tiles"));
        auto* tileRow = new QHBoxLayout;
        tileRow->setSpacing(10);
        for (const AppTheme theme : {AppTheme::auto_, AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
            // All tiles start unselected and are kept in tiles, so the test can mark the one that
            // fits the theme being drawn.
            tiles.push_back(new ThemeChoice(theme, false, {}));
            tileRow->addWidget(tiles.back());
        }
        column->addLayout(tileRow);

        column->addWidget(caption("Buttons: icon (resting, active, hovered, disabled), transport, pills"));
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        buttons->addWidget(new IconButton("scissors", 30, "Cut Tool (C)"));
        auto* active = new IconButton("cursorarrow", 30, "Select Tool (V)");
        active->setActive(true);
        buttons->addWidget(active);
        // Kept in a member because its hovered look comes from an enter event the test sends once
        // the sheet is shown.
        hovered = new IconButton("eye", 30, "Hide Track");
        buttons->addWidget(hovered);
        auto* disabled = new IconButton("trash", 30, "Delete (Backspace)");
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        for (const char* transport : {"backward.end.fill", "backward.frame.fill", "play.fill", "forward.frame.fill",
                                      "forward.end.fill"})
            buttons->addWidget(new IconButton(transport, 28, transport));
        buttons->addSpacing(12);
        buttons->addWidget(new PillButton("Cancel"));
        buttons->addWidget(new PillButton("Queue", false, true));
        buttons->addWidget(new PillButton("Export", true));
        auto* off = new PillButton("Send", true);
        off->setEnabled(false);
        buttons->addWidget(off);
        buttons->addStretch();
        column->addLayout(buttons);

        column->addWidget(caption("Panels: splitter (dragged on the right), hairline, solid hairline"));
        auto* panels = new QWidget;
        panels->setFixedHeight(110);
        auto* panelColumn = new QVBoxLayout(panels);
        panelColumn->setContentsMargins(0, 0, 0, 0);
        panelColumn->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        // The three swatches share the stretch factor 1, so they split the width left beside the
        // splitters evenly.
        row->addWidget(new Swatch(&Palette::bgColor), 1);
        row->addWidget(new Splitter(true, {}));
        row->addWidget(new Swatch(&Palette::laneColor), 1);
        // Only this splitter is dragged; the first stays at rest, so both looks stand side by
        // side.
        dragged = new Splitter(true, {});
        row->addWidget(dragged);
        row->addWidget(new Swatch(&Palette::raisedColor), 1);
        panelColumn->addLayout(row, 1);
        panelColumn->addWidget(new Hairline);
        panelColumn->addWidget(new Swatch(&Palette::transportColor));
        panelColumn->addWidget(new Hairline(false, true));
        panelColumn->addWidget(new Swatch(&Palette::fieldColor));
        column->addWidget(panels);
    }

    // Owns all the widgets through Qt's parent rule, as the layouts hand them to it. The pointers
    // below only refer to them and are valid no longer than the sheet.
    QWidget sheet;
    QLabel* title = nullptr;
    std::vector<ThemeChoice*> tiles;
    IconButton* hovered = nullptr;
    Splitter* dragged = nullptr;
};

TEST(ChromeSheetTest, WritesEveryChromeViewInAllFourThemes) {
    ChromeSheet chrome;
    // Shown first, so that the widgets are laid out before positions inside them are worked out
    // for the events.
    chrome.sheet.show();
    testsupport::enter(*chrome.hovered);
    // Hold the second splitter in its dragged look.
    QWidget* hit = chrome.dragged->hitArea();
    // A drag is a press followed by a move with the button held. No release is ever sent, so the
    // splitter keeps its dragged look through all four sections.
    QMouseEvent press(QEvent::MouseButtonPress, hit->rect().center(), hit->mapToGlobal(hit->rect().center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    const QPointF to = QPointF(hit->rect().center()) + QPointF(4, 0);
    // A move event names no button of its own; the held left button goes in the argument after it.
    QMouseEvent move(QEvent::MouseMove, to, hit->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &move);
    ASSERT_TRUE(chrome.dragged->dragging());
    QElapsedTimer fade;
    fade.start();
    // Waiting has to keep the event loop running, since the fade advances through it. 250 ms is
    // the wait itself, and 60000 only bounds a run that hangs.
    ASSERT_TRUE(testsupport::spinUntil([&] { return fade.elapsed() > 250; }, 60000));  // the hover fade is over

    const double scale = 2;
    std::vector<QImage> sections;
    for (const AppTheme theme : themes) {
        testsupport::useTheme(theme);
        chrome.title->setText(title(theme));
        // Selects the tile of this theme and clears the others. The auto_ tile is never selected,
        // because themes does not contain it.
        for (ThemeChoice* tile : chrome.tiles) tile->setSelected(tile->theme() == theme);
        chrome.sheet.adjustSize();
        // Lets layout and theme changes still waiting in the event queue take effect before the
        // picture is taken.
        QCoreApplication::processEvents();
        // At scale 2 the pixel (4, 4) read below is the point (2, 2) of the panel. That lies
        // within the margins of 16 and 14, where no widget covers the background.
        const QImage section = testsupport::renderScaled(chrome.sheet, scale);
        // At 1:1 the glyphs and button backgrounds come from their kept pictures: one of those too.
        if (theme == AppTheme::light) testsupport::saveScreen(chrome.sheet, "chrome-light-1x", 1);
        // Each section is painted in its own theme's panel colour.
        EXPECT_EQ(section.pixelColor(4, 4), Palette::panelColor()) << rawValue(theme);
        sections.push_back(section);
    }

    const int width = sections.front().width();
    int height = 0;
    for (const QImage& section : sections) height += section.height();
    // A new QImage has undefined contents. Equal widths and the summed height mean that the
    // sections cover all of it, so no fill is needed.
    QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage& section : sections) {
        painter.drawImage(0, y, section);
        // Moves down by the height of the section just drawn, so sections may differ in height
        // without overlapping.
        y += section.height();
    }
    // The painter must let go of the image before the image is saved.
    painter.end();
    const auto file = testsupport::saveScreen(sheet, "chrome-sheet");
    // An empty path means nothing was saved, so the test stops here instead of asking whether that
    // path exists.
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace lumivane
