/*
 * Checks copies of a project that are opened from a base, found again by token and edited in
 * steps. Each test opens a draft with MCPDraft::open, changes it through record or addAsset, and
 * closes it at the end, because an open draft stays findable by its token. Undo and redo are
 * judged by the frame width: every edit adds its own amount, so the sum tells which steps are in
 * force.
 */
#include <gtest/gtest.h>

#include "agents/MCPDraft.h"

namespace lumivane {
namespace {

// An edit that adds to the frame width, so that which steps are applied shows in the result.
MagicEdit widen(std::int64_t by) {
    return MagicEdit::change("widen", [by](Project& p) { p.width += by; });
}

TEST(MCPDraft, TokensAreDistinctHexAndClosingOneLeavesTheOther) {
    const Project project;
    auto a = MCPDraft::open(project);
    auto b = MCPDraft::open(project);
    for (const auto& draft : {a, b}) {
        EXPECT_EQ(draft->token().size(), 32u);
        EXPECT_EQ(draft->token().find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_NE(a->token(), b->token());
    EXPECT_TRUE(MCPDraft::isOpen(a->token()));

    a->record({widen(10)});
    a->close();
    EXPECT_EQ(MCPDraft::find(a->token()), nullptr);
    EXPECT_FALSE(MCPDraft::isOpen(a->token()));
    EXPECT_EQ(MCPDraft::find(b->token()), b);
    EXPECT_EQ(a->project().width, project.width + 10) << "the holder still reads it";
    b->close();
}

TEST(MCPDraft, StepsUndoAndRedoRebuildFromTheBase) {
    const Project base;
    auto draft = MCPDraft::open(base);
    draft->undo();
    draft->redo();
    EXPECT_EQ(draft->project(), base) << "nothing to undo or redo on a fresh draft";

    // One record call is one step however many edits it holds. A adds 1 + 2 = 3 and B adds 4, so
    // undoing B leaves base + 3 and redoing it gives base + 7.
    draft->record({widen(1), widen(2)});  // A
    draft->record({widen(4)});            // B
    EXPECT_EQ(draft->allEdits().size(), 3u);
    draft->undo();
    EXPECT_EQ(draft->project().width, base.width + 3);
    ASSERT_EQ(draft->undone().size(), 1u);
    draft->record({});  // an empty step records nothing and keeps the redo
    EXPECT_TRUE(draft->canRedo());
    draft->redo();
    EXPECT_EQ(draft->project().width, base.width + 7);
    EXPECT_FALSE(draft->canRedo());

    draft->undo();
    // A new step after an undo takes the place of the undone one: B's 4 is gone for good and the
    // width is 3 + 100 = 103 over the base.
    draft->record({widen(100)});  // C
    EXPECT_EQ(draft->steps().size(), 2u);
    EXPECT_FALSE(draft->canRedo());
    EXPECT_EQ(draft->project().width, base.width + 103);

    draft->noteCall("get_project");
    draft->noteCall("get_project");
    EXPECT_EQ(draft->calls(), 2);
    EXPECT_EQ(draft->lastTool(), "get_project");
    draft->close();
}

TEST(MCPDraft, AddedAssetsSurviveUndoAndRedoAndAreAddedOnce) {
    Project base;
    MediaAsset existing;
    existing.id = Uuid::random();
    base.assets.push_back(existing);
    auto draft = MCPDraft::open(base);
    // The base already holds an asset with this id, so adding it again must leave the count at
    // one.
    draft->addAsset(existing);
    EXPECT_EQ(draft->project().assets.size(), 1u);

    MediaAsset song;
    song.id = Uuid::random();
    draft->record({widen(1)});
    // Assets are kept apart from the steps: undoing the widening must not take song away, and the
    // redo must not add it twice, so the count stays at 1 + 1 = 2.
    draft->addAsset(song);
    draft->undo();
    EXPECT_EQ(draft->project().assets.size(), 2u);
    draft->redo();
    EXPECT_EQ(draft->project().assets.size(), 2u);
    EXPECT_EQ(base.assets.size(), 1u);
    draft->close();
}

}  // namespace
}  // namespace lumivane
