// The set-up steps of AgentConnect: the launcher script, Codex's section, the Claude extension bundle and
// Claude Code's registration.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QProcess>

#include <charconv>
#include <cstdint>

#include "agents/AgentConnect.h"
#include "agents/CodexConfig.h"
#include "agents/LaunchText.h"
#include "agents/MCPToolRegistry.h"
#include "model/Utf8.h"
#include "platform/files/AtomicFile.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// How much of a setup command's output is kept: its first error line is what is shown.
constexpr std::size_t toolOutputLimit = 64 * 1024;

constexpr const char* kNotUTF8 =
    "Codex's config.toml isn't plain text Lumivane can read, so it was left alone; fix or remove that file, then "
    "try again.";

// The refusal of a launcher path Codex's config.toml can't hold; the path's stray bytes are shown as U+FFFD.
std::string folderNotUTF8(const fs::path& folder) {
    return "The name of the folder “" + withReplacementCharacters(folder.string()) +
           "” isn't UTF-8 text, which Codex's config.toml can't hold, so that file was left as it was; keep "
           "Lumivane's files in a folder whose name is, then try again.";
}

Error systemError(const std::error_code& error, const fs::path& path) {
    return makeError(ErrorKind::io, "Couldn't set up " + path.string() + ": " + error.message() + ".");
}

// Codex's configuration as text: empty when there is none, an error when it can't be read or isn't UTF-8.
Result<std::string> readCodexConfig(const fs::path& file, bool* missing) {
    // The limit is 16 MiB. `missing` is set to true here but never to false, so the caller must
    // start it at false; a missing file is a success with empty text, which lets connecting start
    // from nothing.
    auto text = readWholeFile(file, 16 * 1024 * 1024);
    if (!text) {
        if (text.error().kind == ErrorKind::notFound) {
            *missing = true;
            return std::string();
        }
        return text.error();
    }
    if (!isUTF8(*text)) return makeError(ErrorKind::badInput, kNotUTF8);
    return std::move(*text);
}

}  // namespace

// The path stands between single quotes, where sh expands nothing; a quote inside it closes the
// string, adds an escaped quote and opens it again, so /opt/it's/app becomes '/opt/it'\''s/app'.
// The path is tested each time the script runs, with the system folders as fallback. exec replaces
// the shell, leaving the program on the same standard input and output.
std::string AgentConnect::launcherScript(const fs::path& executable, const std::string& caller) {
    std::string path = executable.empty() ? std::string("/usr/bin/lumivane") : executable.string();
    std::string quoted;
    for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    std::string script = "#!/bin/sh\n"
                         "# Starts Lumivane's connection for AI apps (Claude, ChatGPT's Codex).\n"
                         "app='" + quoted + "'\n"
                         "[ -x \"$app\" ] || app=/usr/local/bin/lumivane\n"
                         "[ -x \"$app\" ] || app=/usr/bin/lumivane\n"
                         "exec \"$app\" --mcp";
    if (!caller.empty()) script += " --from " + caller;
    return script + "\n";
}

Result<fs::path> AgentConnect::writeLauncher(const fs::path& folder, const std::string& caller) const {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return systemError(error, folder);
    const fs::path file = folder / "lumivane-mcp";
    if (auto written = writeFileAtomically(file, launcherScript(executable, caller)); !written) return written.error();
    fs::permissions(file, fs::perms(0755), error);
    if (error) return systemError(error, file);
    return file;
}

// The old section is taken out of the text and a fresh one put at the end, so connecting twice
// leaves one section. The checks that can refuse the user's file come before the launcher, the
// backup and the new configuration are written.
Result<void> AgentConnect::connectCodex() {
    // TOML strings are UTF-8: a launcher path that isn't would leave a file Codex can no longer read.
    if (!isUTF8(paths.launcher().string()))
        return makeError(ErrorKind::badInput, folderNotUTF8(paths.launcher().parent_path()));
    std::error_code error;
    fs::create_directories(paths.codexFolder(), error);
    if (error) return systemError(error, paths.codexFolder());
    bool missing = false;
    // Read before anything is written, so that a file that can't be read is refused untouched.
    auto text = readCodexConfig(paths.codexConfig(), &missing);
    if (!text) return text.error();
    auto rest = CodexConfig::removeSection(*text);
    if (!rest) return rest.error();
    auto launcher = writeLauncher(paths.agentFolder, "codex");
    if (!launcher) return launcher.error();
    // An existing backup is never overwritten, so a second connect can't replace the earlier text
    // with one that already holds the program's section. symlink_status doesn't follow links, so
    // even a dangling link counts as a backup.
    if (!text->empty() && !fs::exists(fs::symlink_status(paths.codexBackup(), error)))
        if (auto backup = writeFileAtomically(paths.codexBackup(), *text); !backup) return backup.error();
    std::string updated = *rest;
    // A table header governs the lines after it, so the section goes last, where it can't take in
    // the user's keys. The first \n ends the last remaining line, the second leaves a blank one.
    if (!updated.empty()) updated += "\n\n";
    updated += CodexConfig::section(*launcher);
    return writeFileAtomically(paths.codexConfig(), updated);
}

Result<void> AgentConnect::disconnectCodex() {
    bool missing = false;
    auto text = readCodexConfig(paths.codexConfig(), &missing);
    // No file means nothing to disconnect, and none is created.
    if (missing) return {};
    if (!text) return text.error();
    auto rest = CodexConfig::removeSection(*text);
    if (!rest) return rest.error();
    return writeFileAtomically(paths.codexConfig(), *rest + "\n");
}

// "Cuts a clip. Takes a time." becomes "Cuts a clip.": the cut falls before the ". ", so the full
// stop is added back, and without a ". " the whole description stays. An entry without a string
// name is left out of the manifest.
std::optional<nlohmann::json> AgentConnect::manifestTool(const nlohmann::json& entry) {
    const auto name = entry.find("name");
    if (name == entry.end() || !name->is_string()) return std::nullopt;
    const auto found = entry.find("description");
    std::string description = found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
    description = description.substr(0, description.find(". "));
    if (!description.ends_with(".")) description += ".";
    return nlohmann::json{{"name", *name}, {"description", description}};
}

// Gives three numeric parts: "1.0" becomes "1.0.0", and "2.1.3-beta" becomes "2.1.0", since
// "3-beta" isn't wholly a number and is dropped. Parts after the third are ignored.
std::string AgentConnect::manifestVersion(const std::string& version) {
    std::vector<std::string> pieces;
    for (const std::string_view part : LaunchText::split(version, '.')) {
        const std::string piece(part);
        if (piece.empty()) continue;
        const char* first = piece.data() + (piece[0] == '+' ? 1 : 0);
        std::int64_t number = 0;
        const auto [ptr, ec] = std::from_chars(first, piece.data() + piece.size(), number);
        if (ec == std::errc() && ptr == piece.data() + piece.size() && first != piece.data() + piece.size())
            pieces.push_back(piece);
    }
    while (pieces.size() < 3) pieces.push_back("0");
    return pieces[0] + "." + pieces[1] + "." + pieces[2];
}

Result<fs::path> AgentConnect::makeClaudeExtension() {
    const fs::path folder = paths.extensionFolder();
    std::error_code error;
    // Everything in this folder goes into the bundle, so it is emptied first to keep out leftovers
    // of an earlier build.
    fs::remove_all(folder, error);
    fs::create_directories(folder / "server", error);
    if (error) return systemError(error, folder / "server");
    if (auto launcher = writeLauncher(folder / "server", "claude-app"); !launcher) return launcher.error();

    // Pixmaps need a QGuiApplication; under a plain QCoreApplication, or with no window icon, the
    // extension is made without one. pixmap() may give another size than asked for, hence the
    // scaling.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !QGuiApplication::windowIcon().isNull()) {
        const QImage icon = QGuiApplication::windowIcon()
                                .pixmap(256, 256)
                                .toImage()
                                .scaled(256, 256, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!icon.isNull() && !icon.save(QString::fromStdString((folder / "icon.png").string()), "PNG"))
            return makeError(ErrorKind::io, "Couldn't write " + (folder / "icon.png").string() + ".");
    }

    auto tools = nlohmann::json::array();
    for (const auto& entry : tools_->list())
        if (auto tool = manifestTool(entry)) tools.push_back(std::move(*tool));
    const QString appVersion = QCoreApplication::applicationVersion();
    // ${__dirname} is written out literally, not expanded here. The launcher is passed to /bin/sh
    // as an argument, so it runs even if unpacking loses its execute bit.
    nlohmann::json manifest{
        {"author", {{"name", "Lumivane"}}},
        {"compatibility", {{"platforms", {"linux"}}}},
        {"description", "Edit your videos in Lumivane: cut, trim, arrange, grade, add titles and music."},
        {"display_name", "Lumivane"},
        {"keywords", {"video", "editing", "lumivane"}},
        {"long_description",
         "Lets Claude edit in Lumivane, the video editor on your computer. Claude gets its own cursor in Lumivane, so "
         "you can watch every edit, and each one can be undone. Lumivane opens by itself when Claude needs it."},
        {"manifest_version", "0.3"},
        {"name", "lumivane"},
        {"server",
         {{"entry_point", "server/lumivane-mcp"},
          {"mcp_config", {{"args", {"${__dirname}/server/lumivane-mcp"}}, {"command", "/bin/sh"}}},
          {"type", "binary"}}},
        {"tools", tools},
        {"version", manifestVersion(appVersion.isEmpty() ? "1.0" : appVersion.toStdString())},
    };
    if (fs::exists(folder / "icon.png", error)) manifest["icon"] = "icon.png";
    if (auto written = writeFileAtomically(folder / "manifest.json", manifest.dump(2) + "\n"); !written)
        return written.error();

    const fs::path bundle = paths.bundle();
    // zip adds to an archive that already exists, which would keep entries for files no longer in
    // the folder.
    fs::remove(bundle, error);
    QProcess zip;
    // Run from inside the folder with ".", so that manifest.json sits at the top of the archive
    // and not under a folder name.
    zip.setWorkingDirectory(QString::fromStdString(folder.string()));
    zip.start("/usr/bin/zip", {"-qrX", QString::fromStdString(bundle.string()), "."});
    if (!zip.waitForStarted(-1)) return makeError(ErrorKind::failed, "Couldn't run /usr/bin/zip: " + zip.errorString().toStdString() + ".");
    zip.waitForFinished(-1);
    if (zip.exitStatus() != QProcess::NormalExit || zip.exitCode() != 0)
        return makeError(ErrorKind::failed, "Couldn't make the Claude extension.");
    return bundle;
}

bool AgentConnect::openBundleInClaude() const {
    const auto app = claudeApp();
    if (!app) return false;
    return QProcess::startDetached(QString::fromStdString(app->string()),
                                   {QString::fromStdString(paths.bundle().string())});
}

// The bundle is made before the app is looked for, so it is on disk even when the error says the
// app is missing.
Result<void> AgentConnect::installInClaude() {
    auto bundle = makeClaudeExtension();
    if (!bundle) return bundle.error();
    if (!openInClaude) return {};
    if (!claudeApp()) return makeError(ErrorKind::notFound, "The Claude app isn't on this computer.");
    if (!openBundleInClaude()) return makeError(ErrorKind::failed, "Couldn't open the Claude app.");
    return {};
}

// Each element reaches the tool as one argument with no shell between, so the blanks in the header
// need no quotes. Scope and name must match those in claudeCodeDisconnectArguments, or removal
// won't find the entry.
std::vector<std::string> AgentConnect::claudeCodeConnectArguments(const std::string& url, const std::string& key) {
    return {"mcp",      "add",
            "--scope",  "user",
            "--transport", "http",
            "lumivane", url,
            "--header", "Authorization: Bearer " + key};
}

std::vector<std::string> AgentConnect::claudeCodeDisconnectArguments() {
    return {"mcp", "remove", "--scope", "user", "lumivane"};
}

// The arguments are taken by value so that they live in the coroutine's frame, whatever the caller
// does with its own.
Task<Result<void>> AgentConnect::runClaudeCode(std::vector<std::string> arguments) {
    const auto tool = claudeCLI();
    if (!tool) co_return makeError(ErrorKind::notFound, "Claude Code isn't installed.");
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    const QString program = QString::fromStdString(tool->string());

    using Outcome = std::pair<int, std::string>;
    // Named, not a temporary of the co_await expression: GCC 12 destroys such temporaries twice.
    std::function<void(std::function<void(Outcome)>)> launch = [program, list](std::function<void(Outcome)> done) {
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
        auto finished = std::make_shared<bool>(false);
        // The one way out for both signal handlers: the flag lets `done` run only once. It is
        // called from the process's own signals, so the process is deleted later, from the event
        // loop, and not while it is still sending one.
        auto end = [process, done, finished](int status, std::string output) {
            if (*finished) return;
            *finished = true;
            process->deleteLater();
            done({status, std::move(output)});
        };
        // The output is taken as it comes and only its start kept (the rest read and dropped), so a tool
        // that writes without end fills no memory; a line the cut went through is not kept.
        struct Output {
            std::string kept;
            bool cut = false;
        };
        auto output = std::make_shared<Output>();
        auto take = [process, output] {
            const QByteArray chunk = process->readAll();
            // `kept` never grows past the limit, so this can't wrap below zero. With 65000 bytes
            // kept and a chunk of 1000, room is 536: 536 bytes are added and `cut` is set.
            const std::size_t room = toolOutputLimit - output->kept.size();
            const std::size_t size = static_cast<std::size_t>(chunk.size());
            output->kept.append(chunk.constData(), std::min(room, size));
            if (size > room) output->cut = true;
        };
        QObject::connect(process, &QProcess::readyRead, process, take);
        QObject::connect(process, &QProcess::finished, process, [end, take, output](int code, QProcess::ExitStatus how) {
            take();
            std::string text = std::move(output->kept);
            // Keeps the text up to its last line end. With no line end, rfind gives npos, npos + 1
            // is 0, and the whole text goes.
            if (output->cut) text.erase(std::min(text.rfind('\n') + 1, text.size()));
            if (!isUTF8(text)) text.clear();
            end(how == QProcess::NormalExit ? code : -1, text);
        });
        // finished isn't sent for a process that never started, so that case ends here. A crash is
        // left to the finished handler, which gives -1.
        QObject::connect(process, &QProcess::errorOccurred, process, [process, end](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) end(-1, process->errorString().toStdString());
        });
        // Started after the connections are made, since a failed start may be reported before
        // start() returns.
        process->start(program, list);
    };
    auto finished = awaitCompletion<Outcome>(std::move(launch));
    const Outcome outcome = co_await finished;

    if (outcome.first == 0) co_return Result<void>();
    for (std::string_view line : LaunchText::split(outcome.second, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) co_return makeError(ErrorKind::failed, std::string(line));
    }
    co_return makeError(ErrorKind::failed, "Claude Code couldn't make the change.");
}

}  // namespace lumivane
