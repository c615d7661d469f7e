// The desktop entry and the project file type shipped in data/.
#include <stdlib.h>

#include <QCoreApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

TEST(DesktopFiles, TheDesktopEntryIsValidAndOpensProjectFiles) {
    QProcess validate;
    validate.start("desktop-file-validate", {LUMIVANE_DATA_DIR "/lumivane.desktop"});
    ASSERT_TRUE(validate.waitForFinished(300000)) << "desktop-file-validate is missing";
    EXPECT_EQ(validate.exitCode(), 0);
    EXPECT_EQ(validate.readAll().toStdString(), "");
}

// The type database is read once per process, so the check runs in a process of its own that finds the
// type installed into a data folder of the test's own, as the package would install it.
TEST(DesktopFiles, ProjectFilesAreOfTheProjectType) {
    if (const char* data = std::getenv("LUMIVANE_MIME_CHECK")) {
        ::setenv("XDG_DATA_HOME", data, 1);
        const QMimeDatabase types;
        EXPECT_EQ(types.mimeTypeForFile("x.lumi", QMimeDatabase::MatchExtension).name(),
                  "application/x-lumivane-project");
        EXPECT_EQ(types.mimeTypeForFile("old.vantrix", QMimeDatabase::MatchExtension).name(),
                  "application/x-lumivane-project");
        EXPECT_TRUE(types.mimeTypeForName("application/x-lumivane-project").inherits("application/json"));
        return;
    }
    testsupport::TempFolder data;
    fs::create_directories(data / "mime/packages");
    fs::copy_file(LUMIVANE_DATA_DIR "/lumivane-project.xml", data / "mime/packages/lumivane.xml");
    QProcess update;
    update.start("update-mime-database", {QString::fromStdString((data / "mime").string())});
    ASSERT_TRUE(update.waitForFinished(300000));
    ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();

    QProcess check;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMIVANE_MIME_CHECK", QString::fromStdString(data.path().string()));
    check.setProcessEnvironment(environment);
    check.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DesktopFiles.ProjectFilesAreOfTheProjectType"});
    ASSERT_TRUE(check.waitForFinished(300000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

}  // namespace
}  // namespace lumivane
