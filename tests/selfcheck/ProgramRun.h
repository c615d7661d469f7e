#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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
        for (const char* name : {"tmp", "runtime"}) std::filesystem::create_directories(sandbox / name);
        std::filesystem::permissions(sandbox / "runtime", std::filesystem::perms::owner_all);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMIVANE_HOME", QString::fromStdString((sandbox / "home").string()));
        environment.insert("TMPDIR", QString::fromStdString((sandbox / "tmp").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((sandbox / "runtime").string()));
        for (const auto& [name, value] : extra) environment.insert(name, value);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(QString::fromStdString(folder.string()));
        program.start(LUMIVANE_PROGRAM, arguments);
        ProgramRun run;
        if (!program.waitForFinished(limitMs) || program.exitStatus() != QProcess::NormalExit) {
            ADD_FAILURE() << "the program did not finish: " << program.errorString().toStdString();
            return run;
        }
        run.exitStatus = program.exitCode();
        std::istringstream text(program.readAllStandardError().toStdString());
        for (std::string line; std::getline(text, line);)
            if (!line.starts_with("QStandardPaths:")) run.lines.push_back(line);
        return run;
    }
};

}  // namespace lumivane::testsupport
