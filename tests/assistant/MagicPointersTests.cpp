/*
 * Compares what a capture takes from the editor before and after clips are selected and an in
 * point is set. The first capture shows that an empty selection and an unmarked project give no
 * clips and no range.
 */
#include <gtest/gtest.h>

#include "support/ScratchEditor.h"
#include "assistant/MagicPointers.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/Sketch.h"

namespace lumivane {
namespace {

TEST(MagicPointersTest, CaptureTakesThePlayheadTheSelectionInClipOrderAndTheRange) {
    testsupport::ScratchEditor scratch;
    EditorModel& editor = scratch.editor;

    testsupport::Sketch s;
    // Added first but starting last, and also listed first in the selection, so only sorting by
    // clip order can move it to the end.
    const Uuid later = s.add(ClipKind::solid, s.v(1), 6, 2).id;
    const Uuid onV1 = s.add(ClipKind::solid, s.v(1), 2, 2).id;
    const Uuid onV2 = s.add(ClipKind::solid, s.v(2), 2, 2).id;
    editor.load(s.project, std::nullopt, false);
    editor.playhead = 3.5;

    const MagicPointers nothing = MagicPointers::capture(editor);
    EXPECT_TRUE(nothing.selected.empty());
    EXPECT_FALSE(nothing.range.has_value());
    EXPECT_EQ(nothing.playhead, 3.5);

    editor.setSelection({later, onV1, onV2});
    // Only the in point is set; the range then runs to the end of the last clip, 6 + 2 = 8.
    editor.commit([](Project& p) { p.inPoint = 1; });
    const MagicPointers some = MagicPointers::capture(editor);
    EXPECT_EQ(some.selected, (std::vector<Uuid>{onV2, onV1, later}));
    ASSERT_TRUE(some.range.has_value());
    EXPECT_EQ(some.range->lower, 1);
    EXPECT_EQ(some.range->upper, 8);
}

}  // namespace
}  // namespace lumivane
