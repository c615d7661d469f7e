#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane::testsupport {

// One run of the built program: its exit status and its standard-error lines.
struct ProgramRun {
    int exitStatus = -1;
    std::vector<std::string> lines;

    // Runs the program with the arguments in `folder`, with its own home, temporary and runtime folders
    // under `sandbox` (the home is left for the program to make), and waits for it to end (a test failure
    // when it doesn't within `limitMs`). `environment` adds to or replaces variables of the program's
    // environment.
    static ProgramRun of(const QStringList& arguments, const std::filesystem::path& sandbox,
                         const std::filesystem::path& folder, int limitMs = 600'000,
                         const std::map<QString, QString>& extra = {}) {
        QProcess program;
        start(program, arguments, sandbox, folder, extra);
        ProgramRun run;
        if (!program.waitForFinished(limitMs) || program.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the program did not finish: " << program.errorString().toStdString();
            return run;
        }
        run.exitStatus = program.exitCode();
        run.lines = linesOf(program.readAllStandardError().toStdString());
        return run;
    }

    // The same for a program that goes on running: its lines up to and with the first that begins with
    // `last`, after which it is ended (a test failure when no such line comes within `limitMs`). The exit
    // status stays -1.
    static ProgramRun until(const std::string& last, const QStringList& arguments, const std::filesystem::path& sandbox,
                            const std::filesystem::path& folder, int limitMs = 600'000) {
        QProcess program;
        start(program, arguments, sandbox, folder, {});
        std::string text;
        ProgramRun run;
        for (;;) {
            run.lines = linesOf(text.substr(0, text.rfind('\n') + 1));  // whole lines only
            if (std::any_of(run.lines.begin(), run.lines.end(), [&](const std::string& l) { return l.starts_with(last); }))
                break;
            if (!program.waitForReadyRead(limitMs)) {
                ADD_FAILURE() << "no line \"" << last << "\" came: " << ::testing::PrintToString(run.lines);
                break;
            }
            text += program.readAllStandardError().toStdString();
        }
        program.kill();
        program.waitForFinished();
        return run;
    }

private:
    static void start(QProcess& program, const QStringList& arguments, const std::filesystem::path& sandbox,
                      const std::filesystem::path& folder, const std::map<QString, QString>& extra) {
        for (const char* name : {"tmp", "runtime"}) std::filesystem::create_directories(sandbox / name);
        std::filesystem::permissions(sandbox / "runtime", std::filesystem::perms::owner_all);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMIVANE_HOME", QString::fromStdString((sandbox / "home").string()));
        environment.insert("TMPDIR", QString::fromStdString((sandbox / "tmp").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((sandbox / "runtime").string()));
        for (const auto& [name, value] : extra) environment.insert(name, value);
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(QString::fromStdString(folder.string()));
        program.setReadChannel(QProcess::StandardError);
        program.start(LUMIVANE_PROGRAM, arguments);
    }

    // The lines of the text, without the platform's notes on its standard paths.
    static std::vector<std::string> linesOf(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("QStandardPaths:")) lines.push_back(line);
        return lines;
    }
};

}  // namespace lumivane::testsupport
