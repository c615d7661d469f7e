/*
 * Writes projects to disk and reads them back, and checks that failures come as error results and
 * do no harm to what was there. The folder's entries are compared as well as the contents, so a
 * stray temporary file fails a test.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"
#include "model/ProjectSamples.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/ProjectFile.h"

namespace lumivane {
namespace {

using Style = SavedDocument::Style;

TEST(ProjectFile, WritesAndReadsBackInBothStyles) {
    testsupport::TempFolder folder;
    const Project project = testing::fullProject();
    for (Style style : {Style::document, Style::compact}) {
        // Both styles use one name, so the second pass also replaces an existing file.
        auto file = folder / "Cut.lumi";
        ASSERT_TRUE(writeProjectFile(file, project, style).ok());
        auto back = readProjectFile(file);
        ASSERT_TRUE(back.ok()) << back.error().message;
        EXPECT_EQ(*back, project);
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"Cut.lumi"});  // no temporary left behind
}

TEST(ProjectFile, ANumberThatIsNotFiniteLeavesTheEarlierFileUntouched) {
    testsupport::TempFolder folder;
    auto file = folder / "Cut.lumi";
    Project project = testing::fullProject();
    ASSERT_TRUE(writeProjectFile(file, project, Style::document).ok());
    const std::string before = *readWholeFile(file, 1 << 24);

    // Only the first clip is spoiled, so the error has to give that field's full path, index 0
    // included.
    project.clips.edit(0).gainDB = std::numeric_limits<double>::quiet_NaN();
    auto result = writeProjectFile(file, project, Style::document);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().message.find("project.clips[0].gainDB"), std::string::npos);
    // The refused write must not have emptied or partly overwritten the file.
    EXPECT_EQ(*readWholeFile(file, 1 << 24), before);
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"Cut.lumi"});
}

TEST(ProjectFile, ReportsFilesThatAreMissingOrNotProjects) {
    testsupport::TempFolder folder;
    EXPECT_FALSE(readProjectFile(folder / "missing.lumi").ok());
    auto text = folder / "notes.lumi";
    ASSERT_TRUE(writeFileAtomically(text, "shopping list").ok());
    // The file can be read, but its text is no project, hence badInput.
    auto result = readProjectFile(text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::badInput);
    // A folder exists at its path, yet must give an error too.
    EXPECT_FALSE(readProjectFile(folder.path()).ok());
}

}  // namespace
}  // namespace lumivane
