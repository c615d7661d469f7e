// The import panel: its list shows every column's text whole.
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editor/ImportPanel.h"
#include "platform/TempFolder.h"
#include "support/EventLoop.h"
#include "support/TestScreens.h"

namespace lumivane {
namespace {

TEST(ImportPanel, TheSizeTypeAndDateColumnsShowTheirWholeTexts) {
    testsupport::TempFolder folder;
    const std::pair<const char*, std::size_t> files[] = {
        {"Harbour at dawn.mov", 1'572'864}, {"Voice.wav", 906}, {"Sky.png", 2'457}};
    // Each stream is a temporary that closes at the end of its statement, so the sizes are
    // complete on disk before the panel reads the folder.
    for (const auto& [name, bytes] : files) std::ofstream(folder / name) << std::string(bytes, 'x');
    // Enough more that the list scrolls.
    for (int n = 0; n < 40; ++n) std::ofstream(folder / ("Take " + std::to_string(n) + ".mov")) << "x";

    ImportPanel panel;
    panel.setDirectory(QString::fromStdString(folder.path().string()));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* list = panel.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    // The list fills while events are processed, so the test waits for all 3 + 40 files before it
    // measures anything.
    ASSERT_TRUE(testsupport::spinUntil([&] { return list->model()->rowCount(list->rootIndex()) == 43; }));
    for (int round = 0; round < 4; ++round) QApplication::processEvents();

    QHeaderView* header = list->header();
    ASSERT_GE(header->count(), 4);
    // Column 0, the name, is left out: only the columns after it must show their texts whole.
    for (int column = 1; column < header->count(); ++column) {
        SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
        // QTreeView makes sizeHintForColumn protected, while its base class has it public, hence
        // the cast.
        EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column))
            << "the texts are not cut short";
        // Both sides are in viewport coordinates. The viewport excludes a vertical scroll bar that
        // takes up room, so a long list leaves the columns less width, which a handful of files
        // would not show.
        EXPECT_LE(header->sectionViewportPosition(column) + header->sectionSize(column), list->viewport()->width())
            << "the column is in view without scrolling";
    }
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "nothing to scroll sideways";
    EXPECT_FALSE(testsupport::saveScreen(panel, "import-panel", 1).empty());
}

}  // namespace
}  // namespace lumivane
