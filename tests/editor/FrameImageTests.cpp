// The picture of the open project's frame, at the playhead or at a given time.
#include <QImage>

#include "editor/LibraryTestSupport.h"

namespace lumivane::testsupport {
namespace {

using FrameImageTest = LibraryTest;

TEST_F(FrameImageTest, WithoutATimeThePlayheadsFrameWithOneThePlayheadIsLeftAlone) {
    auto editor = makeLibraryEditor();
    const auto assets = import(*editor, {place("two.mp4", home / "two.mp4")}, false);
    ASSERT_EQ(assets.size(), 1u);
    ASSERT_TRUE(editor->commitFrameSize(320, 240));
    addClipOf(*editor, assets[0], 2);
    editor->playhead = 0.2;

    const auto atPlayhead = run(*editor, editor->frameImage());
    const auto atSame = run(*editor, editor->frameImage(0.2));
    const auto later = run(*editor, editor->frameImage(1.6));
    ASSERT_TRUE(atPlayhead && atSame && later);
    EXPECT_EQ(atPlayhead->size(), QSize(320, 240));
    EXPECT_EQ(*atPlayhead, *atSame);
    EXPECT_NE(*atPlayhead, *later);  // the test pattern's counter moved on
    EXPECT_EQ(editor->playhead, 0.2);

    // An empty project has no picture.
    editor->setProject(Project{});
    EXPECT_FALSE(run(*editor, editor->frameImage(0.5)));
}

}  // namespace
}  // namespace lumivane::testsupport
