#include "platform/llm/ModelEndpoint.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "model/NumberText.h"
#include "platform/json/OutsideJson.h"

#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

// Far beyond any reply of a few keywords or sentences.
constexpr qsizetype largestReply = 4 << 20;
// How much the network layer holds for us before it stops reading the connection.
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
    if (!isLoopback(endpoint.address)) return std::nullopt;
    endpoint.model = preferences.stringValue("localModelName").value_or("");
    endpoint.images = preferences.boolValue("localModelImages").value_or(false);
    return endpoint;
}

Result<ModelEndpoint::Exchange> ModelEndpoint::request(std::string_view path, const std::optional<nlohmann::ordered_json>& body,
                                                      double timeoutSeconds) const {
    if (!isLoopback(address)) return Error{ErrorKind::io, "the model's address isn't on this computer"};
    QUrl target = address;
    QString folder = target.path();
    if (!folder.endsWith('/')) folder += '/';
    target.setPath(folder + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));

    QEventLoop loop;  // made first: it gives a plain thread the event dispatcher the rest needs
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest asked(target);
    asked.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (body) {
        asked.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        reply = network.post(asked, QByteArray::fromStdString(body->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    } else {
        reply = network.get(asked);
    }
    // The body is taken as it comes, and the exchange ends as soon as it passes the cap: a server that
    // keeps sending never fills memory, and its answer counts as malformed.
    QByteArray received;
    bool tooLong = false;
    const auto take = [&] {
        if (tooLong) return;
        received += reply->read(std::min<qint64>(reply->bytesAvailable(), largestReply + 1 - received.size()));
        if (received.size() > largestReply) {
            tooLong = true;
            loop.quit();
        }
    };
    reply->setReadBufferSize(readAhead);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    const double seconds = std::clamp(timeoutSeconds, 0.0, 3600.0);
    limit.start(static_cast<int>(seconds * 1000));
    if (!reply->isFinished()) loop.exec();
    if (reply->isFinished()) take();

    Result<Exchange> result = Error{ErrorKind::cancelled, "no answer within " + shortestText(seconds) + " seconds"};
    if (tooLong) {
        result = Error{ErrorKind::badInput, "the answer was longer than 4 MiB"};
    } else if (reply->isFinished()) {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            result = Exchange{status.toInt(), received.toStdString()};
        } else {
            result = Error{ErrorKind::io, "the server on this computer refused the connection"};
        }
    }
    reply->abort();
    delete reply;
    return result;
}

Result<std::string> ModelEndpoint::chat(const nlohmann::ordered_json& messages, const nlohmann::ordered_json& extraFields,
                                        double timeoutSeconds) const {
    nlohmann::ordered_json body{{"model", model}, {"messages", messages}};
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
    nlohmann::ordered_json content = nlohmann::ordered_json::array({{{"type", "text"}, {"text", text}}});
    if (!jpeg.isEmpty())
        content.push_back({{"type", "image_url"},
                           {"image_url", {{"url", "data:image/jpeg;base64," + jpeg.toBase64().toStdString()}}}});
    const nlohmann::ordered_json messages = nlohmann::ordered_json::array(
        {{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", content}}});
    Result<std::string> answer = chat(messages, nlohmann::ordered_json::object(), timeoutSeconds);
    if (!answer) return std::nullopt;
    return std::move(answer).value();
}

std::optional<std::string> ModelEndpoint::replyText(std::string_view bytes) {
    const nlohmann::json parsed = parseOutsideJson(bytes);
    if (!parsed.is_object()) return std::nullopt;
    const auto choices = parsed.find("choices");
    if (choices == parsed.end() || !choices->is_array() || choices->empty() || !(*choices)[0].is_object()) return std::nullopt;
    const auto message = (*choices)[0].find("message");
    if (message == (*choices)[0].end() || !message->is_object()) return std::nullopt;
    const auto said = message->find("content");
    if (said == message->end() || !said->is_string()) return std::nullopt;
    return said->get<std::string>();
}

}  // namespace lumivane
