#include "platform/llm/ModelEndpoint.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "platform/json/OutsideJson.h"

#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

// Far beyond any reply of a few keywords or sentences.
constexpr qint64 largestReply = 4 << 20;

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

std::optional<std::string> ModelEndpoint::complete(const std::string& system, const std::string& text,
                                                   const QByteArray& jpeg, double timeoutSeconds) const {
    if (!isLoopback(address)) return std::nullopt;
    nlohmann::json content = nlohmann::json::array({{{"type", "text"}, {"text", text}}});
    if (!jpeg.isEmpty())
        content.push_back({{"type", "image_url"},
                           {"image_url", {{"url", "data:image/jpeg;base64," + jpeg.toBase64().toStdString()}}}});
    const nlohmann::json body{{"model", model},
                              {"messages", nlohmann::json::array({{{"role", "system"}, {"content", system}},
                                                                  {{"role", "user"}, {"content", content}}})}};

    QUrl target = address;
    QString path = target.path();
    if (!path.endsWith('/')) path += '/';
    target.setPath(path + "chat/completions");

    QEventLoop loop;  // made first: it gives a plain thread the event dispatcher the rest needs
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.post(request, QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start(static_cast<int>(std::clamp(timeoutSeconds, 0.0, 3600.0) * 1000));
    if (!reply->isFinished()) loop.exec();

    std::optional<std::string> answer;
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError) {
        const QByteArray bytes = reply->read(largestReply);
        answer = replyText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    reply->abort();
    delete reply;
    return answer;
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
