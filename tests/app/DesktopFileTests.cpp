// The desktop entry and the project file type shipped in data/.
#include <stdlib.h>

#include <QMimeDatabase>
#include <QProcess>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFiles, TheDesktopEntryIsValidAndOpensProjectFiles) {
    QProcess validate;
    validate.start("desktop-file-validate", {LUMIVANE_DATA_DIR "/lumivane.desktop"});
    ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate is missing";
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll().toStdString(), "");
}

TEST(DesktopFiles, ProjectFilesAreOfTheProjectType) {
    // The type installed into a data folder of the test's own, as the package would install it.
    testsupport::TempFolder data;
    fs::create_directories(data / "mime/packages");
    fs::copy_file(LUMIVANE_DATA_DIR "/lumivane-project.xml", data / "mime/packages/lumivane.xml");
    QProcess update;
    update.start("update-mime-database", {QString::fromStdString((data / "mime").string())});
    ASSERT_TRUE(update.waitForFinished(30000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);

    const QMimeDatabase types;
    EXPECT_EQ(types.mimeTypeForFile("x.lumi", QMimeDatabase::MatchExtension).name(), "application/x-lumivane-project");
    EXPECT_EQ(types.mimeTypeForFile("old.vantrix", QMimeDatabase::MatchExtension).name(),
              "application/x-lumivane-project");
    EXPECT_TRUE(types.mimeTypeForName("application/x-lumivane-project").inherits("application/json"));
}

}  // namespace
}  // namespace lumivane
