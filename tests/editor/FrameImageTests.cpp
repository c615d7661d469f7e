// The picture of the open project's frame, at the playhead or at a given time.
#include <QImage>

#include <cmath>

#include "model/ClipDefaults.h"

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

// Solids need no media: red for the first second, blue for the next.
Project twoSolids(int width, int height, RGBA second = RGBA{0, 0, 1, 1}) {
    Project project;
    project.width = width;
    project.height = height;
    for (int i = 0; i < 2; ++i) {
        Clip c = makeClip(ClipKind::solid, project.videoTracks[0].id, i, 1);
        c.color = i == 0 ? RGBA{1, 0, 0, 1} : second;
        project.clips.push_back(c);
    }
    return project;
}

// The one primary colour the middle of the picture shows ('r', 'g' or 'b'), '?' for anything else.
char middle(const std::optional<QImage>& image) {
    if (!image) return '?';
    const QColor c(image->pixel(image->width() / 2, image->height() / 2));
    const auto only = [](int on, int off1, int off2) { return on > 200 && off1 < 60 && off2 < 60; };
    return only(c.red(), c.green(), c.blue()) ? 'r' : only(c.green(), c.red(), c.blue()) ? 'g' : only(c.blue(), c.red(), c.green()) ? 'b' : '?';
}

TEST_F(FrameImageTest, AtMost640OnTheLongSideAtATimeClampedIntoTheTimeline) {
    auto editor = makeLibraryEditor();
    const struct {
        int width, height;
        QSize size;
    } sizes[] = {{3840, 2160, {640, 360}}, {1080, 1920, {360, 640}}, {101, 51, {102, 52}}, {480, 270, {480, 270}}, {1, 1, {2, 2}}};
    for (const auto& c : sizes) {
        const auto image = run(*editor, editor->renderFrameImage(twoSolids(c.width, c.height), 0.5));
        ASSERT_TRUE(image) << c.width << "×" << c.height;
        EXPECT_EQ(image->size(), c.size) << c.width << "×" << c.height;
    }

    const Project project = twoSolids(1920, 1080);
    const struct {
        double time;
        char colour;
    } times[] = {{-3, 'r'}, {std::nan(""), 'r'}, {0.99, 'r'}, {1.5, 'b'}, {99, 'b'}};
    for (const auto& c : times) EXPECT_EQ(middle(run(*editor, editor->renderFrameImage(project, c.time))), c.colour) << c.time;

    // The timeline built for the project is used again only while the project is the same.
    const Project green = twoSolids(1920, 1080, RGBA{0, 1, 0, 1});
    EXPECT_EQ(middle(run(*editor, editor->renderFrameImage(green, 1.5))), 'g');
    EXPECT_EQ(middle(run(*editor, editor->renderFrameImage(project, 1.5))), 'b');
    EXPECT_FALSE(run(*editor, editor->renderFrameImage(Project{}, 0)));
}

// Frames after an edit are drawn by a timeline built anew, which takes over the last one's file readers:
// the edit shows, undoing it gives back the very first picture, and a file replaced on disk under the same
// name shows its new picture.
TEST_F(FrameImageTest, AfterAnEditTheFrameShowsTheEditAndAReplacedFileItsNewPicture) {
    auto editor = makeLibraryEditor();
    const auto path = home / "two.mp4";
    const auto assets = import(*editor, {place("two.mp4", path)}, false);
    ASSERT_EQ(assets.size(), 1u);
    ASSERT_TRUE(editor->commitFrameSize(320, 240));
    addClipOf(*editor, assets[0], 2);
    const Clip original = editor->project().clips[0];
    const auto first = run(*editor, editor->frameImage(1.6));
    ASSERT_TRUE(first);

    const auto edit = [&](auto change) {
        editor->commit([&](Project& p) {
            p.clips.edit(0) = original;
            change(p.clips.edit(0));
        });
        return run(*editor, editor->frameImage(1.6));
    };
    ColorGrade grade;
    grade.exposure = 1;
    const auto graded = edit([&](Clip& c) { c.grade = grade; });
    const auto quieter = edit([](Clip& c) { c.gainDB = -6; });
    ASSERT_TRUE(graded && quieter);
    EXPECT_NE(*graded, *first);
    EXPECT_EQ(*quieter, *first);

    const auto bars = fixtures->get("bars.mp4", joined(videoInput("smptebars", 160, 120, 25, 2), h264Options()));
    std::filesystem::copy_file(bars, home / "incoming.mp4");
    std::filesystem::rename(home / "incoming.mp4", path);
    const auto replaced = edit([](Clip& c) { c.gainDB = -3; });
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, *first) << "the new file's picture";
}

}  // namespace
}  // namespace lumivane::testsupport
