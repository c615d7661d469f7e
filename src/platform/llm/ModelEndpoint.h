#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "model/Result.h"

namespace lumivane {

class Preferences;

// The optional language model on this computer: an OpenAI-compatible server on loopback, off unless the
// preference "localModelURL" names one. "localModelName" is the model asked for (may be empty) and
// "localModelImages" (a boolean, absent = false) says whether it reads pictures. Addresses whose host is
// not 127.0.0.0/8, ::1 or localhost are ignored, so nothing said to the model leaves the computer.
struct ModelEndpoint {
    QUrl address;  // e.g. http://127.0.0.1:8080/v1
    std::string model;
    bool images = false;

    // None when the endpoint is off or its address is not a loopback http(s) address. Main thread (the
    // preferences are); background work gets the endpoint passed in.
    static std::optional<ModelEndpoint> fromPreferences(const Preferences& preferences);
    static bool isLoopback(const QUrl& address);

    // What the server answered: its HTTP status and the body (at most 4 MiB).
    struct Exchange {
        int status = 0;
        std::string body;
    };
    // One request to `path` under the address ("models", "chat/completions"): a GET, or a POST of the JSON
    // body when there is one. Fails when no answer came: refused or not connected (ErrorKind::io,
    // "the server on this computer refused the connection") or none within the limit (ErrorKind::cancelled,
    // "no answer within 120 seconds"); when the connection closed mid-answer (ErrorKind::io); and as a
    // malformed answer (ErrorKind::badInput) once the body passes 4 MiB, when the rest is not read, or
    // when the bytes aren't an HTTP answer. Any status comes back. No proxy, redirects not followed,
    // nothing sent off loopback. Blocks the calling thread; any thread (each call runs its own event loop).
    Result<Exchange> request(std::string_view path, const std::optional<nlohmann::ordered_json>& body,
                             double timeoutSeconds) const;

    // One chat completion of these messages, with the model and the extra fields of the body (such as
    // "response_format") beside them: the answer's text. Fails as `request` does, and with
    // ErrorKind::failed ("the server answered 500") for a status other than 200, ErrorKind::badInput
    // ("the answer wasn't a chat completion") for a body not of that shape. The messages never carry the
    // server's headers or body. Blocks; any thread.
    Result<std::string> chat(const nlohmann::ordered_json& messages, const nlohmann::ordered_json& extraFields,
                             double timeoutSeconds) const;

    // One chat completion, blocking the calling thread for at most `timeoutSeconds`: the system message,
    // then the user's text with the JPEG picture (when not empty) as a data URL. The reply's text, or none
    // on any failure: refused connection, an HTTP error, a reply not of the expected shape, the time limit.
    // Redirects are not followed. Any thread (each call runs its own event loop).
    std::optional<std::string> complete(const std::string& system, const std::string& text, const QByteArray& jpeg,
                                        double timeoutSeconds) const;

    // The text of a chat completion's answer (the first choice's message content), or none when the
    // bytes are not of that shape.
    static std::optional<std::string> replyText(std::string_view bytes);
};

}  // namespace lumivane
