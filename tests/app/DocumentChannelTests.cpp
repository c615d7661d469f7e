// Documents handed from a later launch to the running copy over the user's local socket.
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/DocumentChannel.h"
#include "platform/TempFolder.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// A closing slash on the data folder must not change the name: both spellings mean one folder, and
// a launch that got another name would look for a running copy where none listens. A different
// folder gives a different name, so copies with separate data stay apart.
TEST(DocumentChannel, TheSocketIsNamedAfterTheDataFolder) {
    const QString a = DocumentChannel::socketPath("/run/user/1000", "/home/a/.local/share/Lumivane");
    EXPECT_TRUE(a.startsWith("/run/user/1000/lumivane-"));
    EXPECT_TRUE(a.endsWith(".socket"));
    EXPECT_EQ(a, DocumentChannel::socketPath("/run/user/1000", "/home/a/.local/share/Lumivane/"));
    EXPECT_NE(a, DocumentChannel::socketPath("/run/user/1000", "/tmp/other-home/data"));
}

TEST(DocumentChannel, OnlyArraysOfAbsolutePathsAreMessages) {
    EXPECT_EQ(DocumentChannel::readMessage(R"(["/a/b.lumi", "/c d/é.mov"])"),
              (std::vector<fs::path>{"/a/b.lumi", "/c d/é.mov"}));
    // An empty array is a valid message that carries no paths, so it reads as an empty list and
    // not as nullopt, which is kept for text that is no message.
    EXPECT_EQ(DocumentChannel::readMessage("[]"), std::vector<fs::path>{});
    // One wrong element spoils the whole message: ["/a", 2] is refused outright, not cut down to
    // "/a".
    for (const char* bad : {R"(["relative.lumi"])", R"({"a": 1})", R"(["/a", 2])", "not json", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DocumentChannel::readMessage(bad), std::nullopt);
    }
}

TEST(DocumentChannel, ALaterLaunchHandsItsPathsInOrderToTheRunningCopy) {
    TempFolder runtime;
    const QString socket = DocumentChannel::socketPath(runtime.path(), "/somewhere/data");
    EXPECT_FALSE(DocumentChannel::handOff({"/x.lumi"}, socket));  // no copy is running

    DocumentChannel running;
    std::vector<std::vector<fs::path>> received;
    ASSERT_TRUE(running.listen([&](std::vector<fs::path> paths) { received.push_back(std::move(paths)); }, socket));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &info), 0);
    // The mask keeps the group and other bits, so a mode of 0600 or 0700 passes and 0660 fails.
    EXPECT_EQ(info.st_mode & 077, 0u);  // only the user reaches it

    EXPECT_TRUE(DocumentChannel::handOff({"/one.lumi", "/two.mov"}, socket));
    // A hand-off without paths still reaches the callback, as an empty list, which is why the wait
    // below counts two messages.
    EXPECT_TRUE(DocumentChannel::handOff({}, socket));
    ASSERT_TRUE(testsupport::spinUntil([&] { return received.size() == 2; }, 60000));
    EXPECT_EQ(received[0], (std::vector<fs::path>{"/one.lumi", "/two.mov"}));
    EXPECT_EQ(received[1], std::vector<fs::path>{});

    // Something that is not a message is ignored.
    QLocalSocket stranger;
    stranger.connectToServer(socket);
    ASSERT_TRUE(stranger.waitForConnected(60000));
    stranger.write("rm -rf /");
    stranger.waitForBytesWritten(60000);
    stranger.disconnectFromServer();
    // The condition never holds, so this runs the loop for its whole limit and gives a wrongly
    // accepted message time to arrive before the count is checked.
    testsupport::spinUntil([] { return false; }, 200);
    EXPECT_EQ(received.size(), 2u);
}

TEST(DocumentChannel, ASocketLeftByACopyThatEndedIsTakenOver) {
    TempFolder runtime;
    const QString socket = DocumentChannel::socketPath(runtime.path(), "/somewhere/data");
    // The temporary stream creates the file and closes it at the end of the statement, so listen()
    // finds a plain file at the path with nobody behind it.
    std::ofstream(QFile::encodeName(socket).toStdString()) << "";  // a stale file where the socket goes
    DocumentChannel running;
    std::vector<fs::path> received;
    ASSERT_TRUE(running.listen([&](std::vector<fs::path> paths) { received = std::move(paths); }, socket));
    EXPECT_TRUE(DocumentChannel::handOff({"/a.lumi"}, socket));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !received.empty(); }, 60000));

    // A second copy (a scripted run beside it) leaves the running copy's socket alone.
    DocumentChannel beside;
    // The path is taken here as well, but a copy answers on it, so listen() has to give up. The
    // hand-off that follows shows that the first copy is still the one reached.
    EXPECT_FALSE(beside.listen([](std::vector<fs::path>) {}, socket));
    received.clear();
    EXPECT_TRUE(DocumentChannel::handOff({"/b.lumi"}, socket));
    EXPECT_TRUE(testsupport::spinUntil([&] { return received == std::vector<fs::path>{"/b.lumi"}; }, 60000));
}

}  // namespace
}  // namespace lumivane
