/*
 * Runs one network operation at a time and hands its outcome to a callback. fetchFeed() and
 * download() set up the state and call request(); the reply then drives readAvailable() as bytes
 * come in and finished() at the end. A redirect goes from finished() back to request() with the
 * state kept. kind_ tells these shared steps which of the two operations they serve, and clear()
 * wipes the callbacks and counters once it is over.
 */
#include "platform/updates/UpdateFetcher.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <system_error>
#include <utility>

namespace lumivane {

namespace {

constexpr auto notSecure = "Updates are only fetched over https, and this address isn't.";

}  // namespace

// Keeps a reference to network, which must outlive this object.
UpdateFetcher::UpdateFetcher(QNetworkAccessManager& network, QObject* parent) : QObject(parent), network_(network) {}

UpdateFetcher::~UpdateFetcher() { cancel(); }

void UpdateFetcher::fetchFeed(const QUrl& url, FeedDone done) {
    cancel();
    kind_ = Kind::feed;
    feedDone_ = std::move(done);
    request(url);
}

void UpdateFetcher::download(const UpdateEnclosure& enclosure, const std::filesystem::path& folder,
                             const std::string& name, Progress progress, DownloadDone done) {
    cancel();
    kind_ = Kind::download;
    downloadDone_ = std::move(done);
    progress_ = std::move(progress);
    enclosure_ = enclosure;
    target_ = folder / name;
    part_ = folder / ("." + name + ".part");
    hash_.reset();
    received_ = 0;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    out_.open(part_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        auto callback = std::exchange(downloadDone_, nullptr);
        callback(Error{ErrorKind::io, "The update couldn't be saved in " + folder.string() + "."});
        return;
    }
    request(enclosure.url);
}

void UpdateFetcher::cancel() {
    if (!reply_) return;
    dropReply();
    clear();
}

void UpdateFetcher::dropReply() {
    if (reply_) {
        // reply_ is emptied and the signals are cut before abort(), because abort() emits
        // finished() at once and would otherwise run finished() in the middle of the cleanup.
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (kind_ == Kind::download) {
        out_.close();
        std::error_code ignored;
        std::filesystem::remove(part_, ignored);
    }
}

bool UpdateFetcher::matches(const std::filesystem::path& file, const UpdateEnclosure& enclosure) {
    QFile in(QString::fromStdString(file.string()));
    // The length is compared first, so a file of the wrong size is turned down without being read.
    if (in.size() != enclosure.length || !in.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in)) return false;
    return hash.result().toHex() == enclosure.sha256;
}

void UpdateFetcher::request(const QUrl& url) {
    // Redirect targets pass through here as well. A refused first address reaches the callback
    // before fetchFeed() or download() has returned, so callers must be ready for that.
    if (url.scheme() != "https") {
        fail(notSecure);
        return;
    }
    QNetworkRequest request(url);
    // Redirects are ours to follow, so that each target is checked before it is asked for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateFetcher::readAvailable);
    connect(reply_, &QNetworkReply::finished, this, &UpdateFetcher::finished);
}

void UpdateFetcher::readAvailable() {
    if (!reply_) return;
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) return;  // a redirect's body is not the file
    const QByteArray chunk = reply_->readAll();
    if (kind_ == Kind::feed) {
        feed_ += chunk;
        if (feed_.size() > feedLimit) fail("The update feed is larger than a feed can be.");
        return;
    }
    received_ += chunk.size();
    // Tested before writing, so the part file never grows past the declared length: with 1000
    // bytes announced and 900 received, a chunk of 200 fails at 1100 and none of it is written.
    if (received_ > enclosure_.length) {
        fail("The update was larger than announced, so it was deleted.");
        return;
    }
    hash_.addData(chunk);
    out_.write(chunk.constData(), chunk.size());
    if (progress_) progress_(received_, enclosure_.length);
}

void UpdateFetcher::finished() {
    if (!reply_) return;
    // Picks up bytes not yet read; without them a complete file could fail the length test below.
    readAvailable();
    if (!reply_) return;  // reading failed it
    QNetworkReply* reply = reply_;
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Let go before the outcome is handled, so busy() is already false in the callback.
    // deleteLater() waits for the event loop, which keeps reply->url() usable below.
    reply_ = nullptr;
    reply->deleteLater();
    if (target.isValid()) {
        const QUrl next = reply->url().resolved(target.toUrl());
        // The fifth redirect is still followed, the sixth fails.
        if (++redirects_ > redirectLimit) {
            fail("The update server redirected too many times.");
            return;
        }
        request(next);
        return;
    }
    if (error != QNetworkReply::NoError) {
        fail("The update server couldn't be reached: " + errorText.toStdString());
        return;
    }
    if (status != 0 && (status < 200 || status >= 300)) {
        fail("The update server answered " + std::to_string(status) + ".");
        return;
    }
    if (kind_ == Kind::feed) {
        // The callback and the data are moved out and the state cleared before the call, since the
        // callback may start the next operation and a later clear() would wipe that one's state.
        auto callback = std::exchange(feedDone_, nullptr);
        QByteArray feed = std::exchange(feed_, {});
        clear();
        callback(std::move(feed));
        return;
    }
    // Writes out what the stream still buffers, which has to happen before the file gets its final
    // name.
    out_.close();
    std::error_code code;
    if (received_ != enclosure_.length) {
        fail("The update arrived incomplete, so it was deleted.");
        return;
    }
    if (hash_.result().toHex() != enclosure_.sha256) {
        fail("The update didn't match its checksum, so it was deleted.");
        return;
    }
    std::filesystem::rename(part_, target_, code);
    if (code) {
        fail("The update couldn't be saved: " + code.message() + ".");
        return;
    }
    auto callback = std::exchange(downloadDone_, nullptr);
    const std::filesystem::path file = target_;
    clear();
    callback(file);
}

void UpdateFetcher::fail(std::string message) {
    // Needed even when finished() has already let go of the reply, because a download's part file
    // must still be deleted.
    dropReply();
    if (kind_ == Kind::download) {
        auto callback = std::exchange(downloadDone_, nullptr);
        clear();
        if (callback) callback(Error{ErrorKind::failed, std::move(message)});
    } else {
        auto callback = std::exchange(feedDone_, nullptr);
        clear();
        if (callback) callback(Error{ErrorKind::failed, std::move(message)});
    }
}

void UpdateFetcher::clear() {
    feedDone_ = nullptr;
    downloadDone_ = nullptr;
    progress_ = nullptr;
    feed_.clear();
    redirects_ = 0;
    received_ = 0;
}

}  // namespace lumivane
