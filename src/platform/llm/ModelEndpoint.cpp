/*
 * Talks to a model server on this computer over a socket of its own, one connection per request.
 * complete() builds the messages and calls chat(), which wraps them in a body, posts it through
 * request() and picks the text out with replyText(). request() runs a local event loop in the
 * calling thread: socket signals feed an HTTPAnswer, and the loop ends when the answer settles,
 * the connection ends or the time limit fires. The final state of that HTTPAnswer then decides the
 * result.
 */
#include "platform/llm/ModelEndpoint.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "model/NumberText.h"
#include "platform/json/OutsideJson.h"
#include "platform/llm/HTTPAnswer.h"

#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

// Far beyond any reply of a few keywords or sentences.
constexpr qsizetype largestReply = 4 << 20;
// How much the socket holds for us before it stops reading the connection.
constexpr qint64 readAhead = 64 << 10;

}  // namespace

bool ModelEndpoint::isLoopback(const QUrl& address) {
    if (!address.isValid() || (address.scheme() != "http" && address.scheme() != "https")) return false;
    const QString host = address.host();
    if (host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
    const QHostAddress ip(host);
    return !ip.isNull() && ip.isLoopback();
}

std::optional<ModelEndpoint> ModelEndpoint::fromPreferences(const Preferences& preferences) {
    const auto url = preferences.stringValue("localModelURL");
    if (!url || url->empty()) return std::nullopt;
    ModelEndpoint endpoint;
    endpoint.address = QUrl(QString::fromStdString(*url), QUrl::StrictMode);
    // Also catches text that strict parsing turned down, since an invalid URL is never loopback.
    if (!isLoopback(endpoint.address)) return std::nullopt;
    endpoint.model = preferences.stringValue("localModelName").value_or("");
    endpoint.images = preferences.boolValue("localModelImages").value_or(false);
    return endpoint;
}

Result<ModelEndpoint::Exchange> ModelEndpoint::request(std::string_view path, const std::optional<nlohmann::ordered_json>& body,
                                                      double timeoutSeconds) const {
    // Asked again although fromPreferences() checks it, because address is a public field that can
    // be filled in directly.
    if (!isLoopback(address)) return Error{ErrorKind::io, "the model's address isn't on this computer"};
    QUrl target = address;
    QString folder = target.path();
    // Keeps the address's own path as a folder: "/v1" and "models" give "/v1/models", and an empty
    // path gives "/models".
    if (!folder.endsWith('/')) folder += '/';
    target.setPath(folder + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));

    // One request on its own connection, closed after the answer. The socket is read in this thread and
    // only as far as the answer is taken: a server that keeps sending never fills memory, and the
    // exchange ends as soon as the body passes the cap, its answer counted as malformed.
    const bool secure = target.scheme() == "https";
    QByteArray payload;
    // With the replace handler, invalid UTF-8 in a string becomes a replacement character; the
    // default handler would throw.
    if (body) payload = QByteArray::fromStdString(body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    QByteArray head = (body ? "POST " : "GET ") +
                      target.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment) + " HTTP/1.1\r\nHost: " +
                      target.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toUtf8() +
                      "\r\nAccept: application/json\r\nConnection: close\r\n";
    if (body) head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(payload.size()) + "\r\n";
    head += "\r\n" + payload;

    QEventLoop loop;  // made first: it gives a plain thread the event dispatcher the rest needs
    std::unique_ptr<QTcpSocket> socket = secure ? std::make_unique<QSslSocket>() : std::make_unique<QTcpSocket>();
    socket->setProxy(QNetworkProxy::NoProxy);
    // A full buffer makes Qt stop reading the connection, so a fast server is held back instead of
    // filling memory.
    socket->setReadBufferSize(readAhead);
    HTTPAnswer answer(largestReply);
    bool broken = false;  // the connection failed or closed
    const auto take = [&] {
        while (answer.state() == HTTPAnswer::State::reading && socket->bytesAvailable() > 0) {
            const QByteArray got = socket->read(readAhead);
            answer.take(std::string_view(got.constData(), static_cast<std::size_t>(got.size())));
        }
        if (answer.state() != HTTPAnswer::State::reading) loop.quit();
    };
    const auto send = [&] { socket->write(head); };
    // Over TLS the request waits for the handshake to finish, not just for the connection.
    if (secure) QObject::connect(static_cast<QSslSocket*>(socket.get()), &QSslSocket::encrypted, &loop, send);
    else QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, send);
    QObject::connect(socket.get(), &QIODevice::readyRead, &loop, take);
    // A failure to connect, a refusal, the server closing: what was read is all there is.
    const auto ended = [&] {
        // Bytes still buffered are taken before closed() judges the answer, or a body that runs to
        // the close would lose its tail. An error and a disconnect may both arrive; the second
        // finds the answer settled and leaves it alone.
        take();
        answer.closed();
        broken = true;
        loop.quit();
    };
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, ended);
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &loop, ended);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Bounds the conversion to int: 2.5 becomes 2500 ms, a negative limit becomes 0, and the top
    // is 3,600,000 ms.
    const double seconds = std::clamp(timeoutSeconds, 0.0, 3600.0);
    // Started before connecting, so the connection, the handshake and the answer share one limit.
    limit.start(static_cast<int>(seconds * 1000));
    const quint16 port = static_cast<quint16>(target.port(secure ? 443 : 80));
    if (secure) static_cast<QSslSocket*>(socket.get())->connectToHostEncrypted(target.host(), port);
    else socket->connectToHost(target.host(), port);
    // A connection can fail while connectToHost() is still running. A quit() before exec() has no
    // effect, so the loop is entered only when nothing is decided yet.
    if (!broken && answer.state() == HTTPAnswer::State::reading) loop.exec();

    // Stands when the state is still reading after the loop, which means the time ran out.
    Result<Exchange> result = Error{ErrorKind::cancelled, "no answer within " + shortestText(seconds) + " seconds"};
    switch (answer.state()) {
    case HTTPAnswer::State::done:
        result = Exchange{answer.status(), answer.body()};
        break;
    case HTTPAnswer::State::tooLong:
        result = Error{ErrorKind::badInput, "the answer was longer than 4 MiB"};
        break;
    case HTTPAnswer::State::malformed:
        // With no byte received, malformed can only have come from closed(), so the server never
        // answered.
        if (!answer.started()) result = Error{ErrorKind::io, "the server on this computer refused the connection"};
        else if (broken) result = Error{ErrorKind::io, "the connection closed before the answer ended"};
        else result = Error{ErrorKind::badInput, "the answer wasn't HTTP"};
        break;
    case HTTPAnswer::State::reading:
        break;
    }
    // abort() can emit disconnected, and the socket outlives answer and the lambdas as the locals
    // are destroyed. Cutting the connections first keeps ended() from running on them.
    QObject::disconnect(socket.get(), nullptr, &loop, nullptr);
    socket->abort();
    return result;
}

Result<std::string> ModelEndpoint::chat(const nlohmann::ordered_json& messages, const nlohmann::ordered_json& extraFields,
                                        double timeoutSeconds) const {
    nlohmann::ordered_json body{{"model", model}, {"messages", messages}};
    // Anything but an object adds nothing. A key already in the body is overwritten, so an extra
    // "model" replaces the endpoint's own.
    if (extraFields.is_object())
        for (const auto& [key, value] : extraFields.items()) body[key] = value;
    Result<Exchange> answered = request("chat/completions", body, timeoutSeconds);
    if (!answered) return answered.error();
    if (answered->status != 200)
        return Error{ErrorKind::failed, "the server answered " + std::to_string(answered->status)};
    std::optional<std::string> text = replyText(answered->body);
    if (!text) return Error{ErrorKind::badInput, "the answer wasn't a chat completion"};
    return std::move(*text);
}

std::optional<std::string> ModelEndpoint::complete(const std::string& system, const std::string& text,
                                                   const QByteArray& jpeg, double timeoutSeconds) const {
    // The content is an array of parts even for text alone; a picture becomes a second part.
    // array() is spelled out because the library may read a bare braced list as an object.
    nlohmann::ordered_json content = nlohmann::ordered_json::array({{{"type", "text"}, {"text", text}}});
    if (!jpeg.isEmpty())
        content.push_back({{"type", "image_url"},
                           {"image_url", {{"url", "data:image/jpeg;base64," + jpeg.toBase64().toStdString()}}}});
    const nlohmann::ordered_json messages = nlohmann::ordered_json::array(
        {{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", content}}});
    Result<std::string> answer = chat(messages, nlohmann::ordered_json::object(), timeoutSeconds);
    // The reason for the failure is dropped here; a caller that needs it uses chat().
    if (!answer) return std::nullopt;
    return std::move(answer).value();
}

std::optional<std::string> ModelEndpoint::replyText(std::string_view bytes) {
    const nlohmann::json parsed = parseOutsideJson(bytes);
    // Malformed or too deeply nested text arrives as a discarded value, which is not an object, so
    // it ends here as well.
    if (!parsed.is_object()) return std::nullopt;
    const auto choices = parsed.find("choices");
    // Each level's type is checked before it is entered, as indexing or converting the wrong type
    // would throw. {"choices":[{"message":{"content":"cat"}}]} gives "cat"; a null content gives
    // none.
    if (choices == parsed.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) return std::nullopt;
    const auto message = (*choices)[0].find("message");
    if (message == (*choices)[0].end() || !message->is_object()) return std::nullopt;
    const auto said = message->find("content");
    if (said == message->end() || !said->is_string()) return std::nullopt;
    return said->get<std::string>();
}

}  // namespace lumivane
