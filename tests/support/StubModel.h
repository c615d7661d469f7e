#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/llm/ModelEndpoint.h"

namespace lumivane::testsupport {

// An OpenAI-compatible model server on loopback, served by the main thread's event loop: chat
// completions answer a fixed reply (or nothing at all when silent), "models" answers an empty list, and
// any path can be given its own status, body, delay or silence. Every request is logged.
class StubModel {
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool silent = false;  // never answers
        int delayMilliseconds = 0;
        // More than zero: instead of `body`, this many bytes of JSON-looking text, without a length and
        // as fast as the client takes them, the connection closed after the last one.
        std::size_t flood = 0;
    };
    struct Logged {
        std::string method;
        std::string path;   // e.g. "/v1/chat/completions"
        nlohmann::json body;  // discarded when there was none or it wasn't JSON
        std::string raw;      // the body as sent
    };

    explicit StubModel(std::string reply, bool silent = false) {
        answers_["/v1/chat/completions"] = Answer{200, completion(reply), silent, 0};
        answers_["/v1/models"] = Answer{200, R"({"object":"list","data":[{"id":"test-model","object":"model"}]})", false, 0};
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onRead(socket); });
            }
        });
    }

    // The body of a chat completion whose answer is the text.
    static std::string completion(const std::string& text) {
        return nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", text}}}}}}}.dump();
    }

    // What a path under the server ("/v1/models") answers from now on.
    void answer(const std::string& path, Answer answer) { answers_[path] = std::move(answer); }

    ModelEndpoint endpoint(bool images = true) const {
        return ModelEndpoint{QUrl(QString("http://127.0.0.1:%1/v1").arg(server_.serverPort())), "test-model", images};
    }

    int connections = 0;
    std::size_t flooded = 0;  // bytes of floods handed to connections so far
    nlohmann::json request;  // the body of the latest request
    std::vector<Logged> log;

private:
    void onRead(QTcpSocket* socket) {
        QByteArray& data = buffers_[socket];
        data += socket->readAll();
        const int headerEnd = data.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QByteArray header = data.left(headerEnd);
        const QByteArray lower = header.toLower();
        const int at = lower.indexOf("content-length:");
        const int length = at < 0 ? 0 : lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toInt();
        if (data.size() < headerEnd + 4 + length) return;
        const QList<QByteArray> requestLine = header.left(header.indexOf("\r\n")).split(' ');
        const std::string raw = data.mid(headerEnd + 4, length).toStdString();
        Logged logged{requestLine.value(0).toStdString(), requestLine.value(1).toStdString(),
                      nlohmann::json::parse(raw, nullptr, false), raw};
        request = logged.body;
        log.push_back(logged);
        data.clear();

        const auto found = answers_.find(logged.path);
        const Answer answer = found == answers_.end() ? Answer{404, R"({"error":"not found"})", false, 0} : found->second;
        if (answer.silent) return;
        if (answer.flood > 0) {
            floodInto(socket, answer.flood);
            return;
        }
        const QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) +
                                 " Stub\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                 QByteArray::number(static_cast<int>(answer.body.size())) + "\r\n\r\n" +
                                 QByteArray::fromStdString(answer.body);
        QTimer::singleShot(answer.delayMilliseconds, socket, [socket, reply] {
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    // Keeps at most 1 MiB waiting in the socket, refilled as it drains, until `total` bytes have gone
    // or the client has closed the connection.
    void floodInto(QTcpSocket* socket, std::size_t total) {
        socket->write("HTTP/1.1 200 Stub\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n{\"choices\":\"");
        auto left = std::make_shared<std::size_t>(total);
        auto pump = [this, socket, left] {
            static const QByteArray chunk(64 * 1024, 'x');
            while (*left > 0 && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < (1 << 20)) {
                const std::size_t size = std::min<std::size_t>(*left, static_cast<std::size_t>(chunk.size()));
                socket->write(chunk.constData(), static_cast<qint64>(size));
                *left -= size;
                flooded += size;
            }
            if (*left == 0) socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
    }

    QTcpServer server_;
    std::map<std::string, Answer> answers_;
    std::map<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace lumivane::testsupport
