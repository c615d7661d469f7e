/*
 * Calls showInFileManager with a session bus that cannot be reached and records each URL its
 * fallback hands to the callback.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include <string>
#include <vector>

#include "platform/ScopedEnv.h"
#include "platform/files/FileManagerReveal.h"

namespace lumivane {
namespace {

// Without a session bus the containing folder is opened; the item itself is never handed over.
TEST(FileManagerRevealTest, WithoutTheFileManagerTheFolderOpens) {
    // The address names a socket that does not exist, and it has to be in place before the first
    // call.
    const testsupport::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumivane-bus");
    struct Case {
        std::string path;
        std::string folder;
    };
    // The dot-dot segment is folded away, so /media/Shoot/../Other gives /media/Other.
    const std::vector<Case> cases = {
        {"/media/Shoot/run me.sh", "/media/Shoot"},
        {"/media/Shoot/B-roll", "/media/Shoot"},
        {"/media/Shoot/../Other/clip.mov", "/media/Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<QUrl> opened;
        showInFileManager(c.path, [&](const QUrl& url) { opened.push_back(url); });
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(c.folder)));
    }
}

}  // namespace
}  // namespace lumivane
