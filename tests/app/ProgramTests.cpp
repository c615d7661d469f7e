// The program itself, run as a person's desktop would: the menu dump, SIGTERM (also in the middle of an
// agent's run), and a second launch that hands its document to the copy already running.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <signal.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "app/DocumentChannel.h"
#include "platform/TempFolder.h"
#include "platform/files/ProjectFile.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A project document with nothing in it, at 25 frames a second.
bool writeEmptyDocument(const fs::path& file) {
    Project project;
    project.fps = 25;
    return writeProjectFile(file, project, SavedDocument::Style::document).ok();
}

// Copies of the program sharing one home and one runtime folder of the test's own.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(sandbox / "runtime");
        fs::permissions(sandbox / "runtime", fs::perms::owner_all);
    }

    void start(QProcess& program, const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(extra);
        environment.insert("LUMIVANE_HOME", QString::fromStdString((sandbox / "home").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((sandbox / "runtime").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("LUMIVANE_AUDIO", "silent");
        program.setProcessEnvironment(environment);
        program.start(LUMIVANE_PROGRAM, arguments);
        ASSERT_TRUE(program.waitForStarted(300000));
    }

    // Runs the event loop until the program's standard error holds `text` (collected into `seen`).
    static bool untilWritten(QProcess& program, std::string& seen, const std::string& text, int milliseconds) {
        return testsupport::spinUntil(
            [&] {
                seen += program.readAllStandardError().toStdString();
                return seen.find(text) != std::string::npos;
            },
            milliseconds);
    }

    // SIGTERM, then the exit status (none when it did not end).
    static std::optional<int> terminate(QProcess& program) {
        program.terminate();
        if (!program.waitForFinished(300000) || program.exitStatus() != QProcess::NormalExit) return std::nullopt;
        return program.exitCode();
    }

    testsupport::TempFolder sandbox;
};

TEST_F(ProgramTest, TheMenuDumpComesFourSecondsAfterLaunchAndSigtermEndsTheProgram) {
    QProcess program;
    QElapsedTimer clock;
    clock.start();
    start(program, {"--dump-menu"});
    std::string seen;
    ASSERT_TRUE(untilWritten(program, seen, "MENU    Split at Playhead [k 1048576] split\n", 300000)) << seen;
    EXPECT_GE(clock.elapsed(), 3900);
    EXPECT_NE(seen.find("MENU File\n"), std::string::npos);
    EXPECT_EQ(terminate(program), 0);
}

TEST_F(ProgramTest, ASecondLaunchHandsItsDocumentToTheRunningCopyAndEnds) {
    const fs::path document = sandbox / "Handed Over.lumi";
    ASSERT_TRUE(writeEmptyDocument(document));

    QProcess running;
    QElapsedTimer clock;
    clock.start();
    start(running, {});
    const QString socket = DocumentChannel::socketPath(sandbox / "runtime", sandbox / "home/data");
    ASSERT_TRUE(testsupport::spinUntil([&] { return fs::exists(QFile::encodeName(socket).toStdString()); }, 60000));

    QProcess second;
    start(second, {QString::fromStdString(document.string())});
    ASSERT_TRUE(second.waitForFinished(300000));
    EXPECT_EQ(second.exitCode(), 0);

    // The running copy opened it: it is its recent document and its session now.
    const fs::path preferences = sandbox / "home/config/preferences.json";
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return bytesOf(preferences).find("Handed Over.lumi") != std::string::npos; }, 60000));

    // Without "--dump-menu", no menu lines, even after the dump's four seconds.
    testsupport::spinUntil([&] { return clock.elapsed() > 4500; }, 60000);
    const std::string written = running.readAllStandardError().toStdString();
    EXPECT_EQ(written.find("MENU"), std::string::npos);
    EXPECT_EQ(terminate(running), 0);
}

#ifdef LUMIVANE_FAKE_AGENT
// SIGTERM while an outside agent's tool runs without end (one that ignores the terminate), or while the
// sign-in status check never answers: the program ends its children before it goes, and none is left
// behind holding the draft's address.
TEST_F(ProgramTest, SigtermDuringAnAgentRunLeavesNoChildBehind) {
    struct Case {
        const char* name;
        const char* config;  // the stand-in tool's "fake-agent.json"
        const char* waitFor;  // the stand-in's file that says it is waiting
    };
    const Case cases[] = {
        {"run", R"({"status": "Logged in using ChatGPT", "hang": true, "ignoreTerm": true})", "fake-hanging"},
        {"status", R"({"statusHang": true})", "fake-calls.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = sandbox / c.name;
        fs::create_directories(home / ".local/bin");
        // Codex, whose connection does not depend on the port the program gets (another copy on this
        // machine may hold 47920).
        fs::copy_file(LUMIVANE_FAKE_AGENT, home / ".local/bin/codex");
        fs::permissions(home / ".local/bin/codex", fs::perms::owner_all);
        fs::create_directories(home / ".codex");
        std::ofstream(home / ".codex/config.toml") << "[mcp_servers.lumivane]\ncommand = \"lumivane-mcp\"\n";
        std::ofstream(home / "fake-agent.json") << c.config;

        const fs::path document = home / "Run.lumi";
        ASSERT_TRUE(writeEmptyDocument(document));

        QProcess program;
        QProcessEnvironment environment;
        environment.insert("HOME", QString::fromStdString(home.string()));
        // Tools are looked for on PATH first: the stand-in, never one installed on this machine.
        environment.insert("PATH", QString::fromStdString((home / ".local/bin").string()) + ":/usr/bin:/bin");
        start(program, {"--open", QString::fromStdString(document.string()), "--magic-ai", "chatgpt", "Put the beach first"},
              environment);
        std::optional<int> pid;
        ASSERT_TRUE(testsupport::spinUntil(
            [&] {
                if (!fs::exists(home / c.waitFor)) return false;
                std::ifstream calls(home / "fake-calls.jsonl");
                for (std::string line; std::getline(calls, line);)
                    if (const auto call = nlohmann::json::parse(line, nullptr, false); call.is_object())
                        pid = call["pid"].get<int>();
                return pid.has_value();
            },
            300000))
            << program.readAllStandardError().toStdString();

        EXPECT_EQ(terminate(program), 0);
        const bool alive = ::kill(static_cast<pid_t>(*pid), 0) == 0;
        EXPECT_FALSE(alive) << "the agent's tool outlived the program";
        if (alive) ::kill(static_cast<pid_t>(*pid), SIGKILL);
    }
}
#endif

}  // namespace
}  // namespace lumivane
