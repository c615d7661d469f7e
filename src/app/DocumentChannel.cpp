#include "app/DocumentChannel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include "platform/files/AppPaths.h"
#include "platform/json/OutsideJson.h"

namespace lumivane {

namespace {

constexpr int handOffMilliseconds = 2000;
constexpr int probeMilliseconds = 500;

QString fromPath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

DocumentChannel::DocumentChannel(QObject* parent) : QObject(parent) {}

DocumentChannel::~DocumentChannel() = default;

QString DocumentChannel::socketPath(const Path& runtimeFolder, const Path& dataFolder) {
    Path folder = dataFolder.lexically_normal();
    if (folder.has_parent_path() && folder.filename().empty()) folder = folder.parent_path();  // no trailing "/"
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(folder.string()),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
    return fromPath(runtimeFolder / ("lumivane-" + hash.toStdString() + ".socket"));
}

QString DocumentChannel::socketPath() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return socketPath(QFile::encodeName(runtime).toStdString(), AppPaths::applicationSupportFolder());
}

bool DocumentChannel::handOff(const std::vector<Path>& paths, const QString& socket) {
    QLocalSocket connection;
    connection.connectToServer(socket);
    if (!connection.waitForConnected(handOffMilliseconds)) return false;
    nlohmann::json message = nlohmann::json::array();
    for (const Path& path : paths) message.push_back(path.string());
    connection.write(QByteArray::fromStdString(message.dump()));
    if (!connection.waitForBytesWritten(handOffMilliseconds)) return false;
    connection.disconnectFromServer();
    if (connection.state() != QLocalSocket::UnconnectedState) connection.waitForDisconnected(handOffMilliseconds);
    return true;
}

std::optional<std::vector<DocumentChannel::Path>> DocumentChannel::readMessage(const QByteArray& message) {
    const auto parsed = parseOutsideJson(std::string_view(message.constData(), static_cast<std::size_t>(message.size())));
    if (!parsed.is_array()) return std::nullopt;
    std::vector<Path> paths;
    for (const auto& element : parsed) {
        if (!element.is_string()) return std::nullopt;
        Path path = element.get<std::string>();
        if (!path.is_absolute()) return std::nullopt;
        paths.push_back(std::move(path));
    }
    return paths;
}

bool DocumentChannel::listen(std::function<void(std::vector<Path>)> receive, const QString& socket) {
    receive_ = std::move(receive);
    // Another copy answering there keeps it (a scripted run started beside it listens nowhere). A socket
    // file without a copy behind it, left by one that ended without tidying up, is replaced.
    {
        QLocalSocket probe;
        probe.connectToServer(socket);
        if (probe.waitForConnected(probeMilliseconds)) return false;
    }
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socket)) {
        QLocalServer::removeServer(socket);
        if (!server_->listen(socket)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = server_->nextPendingConnection()) {
            struct Message {
                QByteArray bytes;
                bool done = false;
            };
            auto message = std::make_shared<Message>();
            auto finish = [this, connection, message] {
                if (message->done) return;
                message->done = true;
                message->bytes.append(connection->readAll());
                const auto paths = message->bytes.size() <= messageLimit ? readMessage(message->bytes) : std::nullopt;
                connection->deleteLater();
                if (paths && receive_) receive_(*paths);
            };
            connect(connection, &QLocalSocket::readyRead, connection, [connection, message] {
                if (message->done) return;
                message->bytes.append(connection->readAll());
                if (message->bytes.size() > messageLimit) connection->abort();
            });
            connect(connection, &QLocalSocket::disconnected, this, finish);
            if (connection->state() == QLocalSocket::UnconnectedState) finish();
        }
    });
    return true;
}

bool DocumentChannel::isListening() const { return server_ && server_->isListening(); }

}  // namespace lumivane
