#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

class QLocalServer;

namespace lumivane {

// One running copy per person and working folder: a launch that finds a copy already running for the
// same user and the same data folder (so the same LUMIVANE_HOME) hands its documents to that copy and
// ends, instead of starting a second copy that would share the recovery file.
//
// The copies meet on a local socket that only the user can reach: "lumivane-<hash of the data
// folder>.socket" in the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder). A launch
// sends one message: a JSON array of absolute paths (possibly empty, which just brings the running
// copy's window forward), then closes. The running copy reads at most 1 MiB per message, ignores
// anything that is not such an array, and hands the paths, in order, to its receiver.
//
// Thread contract: main thread only.
class DocumentChannel : public QObject {
    Q_OBJECT

public:
    using Path = std::filesystem::path;
    static constexpr qint64 messageLimit = 1 << 20;

    explicit DocumentChannel(QObject* parent = nullptr);
    ~DocumentChannel() override;

    // The socket's path for a runtime folder and a data folder.
    static QString socketPath(const Path& runtimeFolder, const Path& dataFolder);
    // The socket's path for this process (its runtime folder and AppPaths' data folder).
    static QString socketPath();

    // Sends the paths to a copy listening on `socket`; true when one took them. Blocks briefly.
    static bool handOff(const std::vector<Path>& paths, const QString& socket = socketPath());

    // Starts listening on `socket` (a stale socket file left by a copy that ended is replaced); each
    // message received calls `receive` with its paths. False when another copy listens there already or
    // the socket could not be made.
    bool listen(std::function<void(std::vector<Path>)> receive, const QString& socket = socketPath());
    bool isListening() const;

    // The paths of a message, or none when it is not a JSON array of absolute path strings.
    static std::optional<std::vector<Path>> readMessage(const QByteArray& message);

private:
    QLocalServer* server_ = nullptr;
    std::function<void(std::vector<Path>)> receive_;
};

}  // namespace lumivane
