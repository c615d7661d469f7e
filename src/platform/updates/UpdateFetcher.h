#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "model/Result.h"
#include "platform/updates/UpdateFeed.h"

class QNetworkAccessManager;

namespace lumivane {

// The network side of updates: reads the feed and downloads an update's file, over https only.
//
// Every address, the first and each redirect's target, must be https; redirects are followed here (at
// most five), so a redirect to http fails before anything is asked of that address. TLS errors fail
// (they are never ignored). The feed is read up to 1 MB.
//
// A download goes to a hidden file (".<name>.part") in the given folder. It stops as soon as more bytes
// arrive than the enclosure declares; at the end the length and the SHA-256 must both match, and only
// then is the file renamed to <name> (replacing an older one). Anything else deletes the part file and
// fails with a sentence saying why. Nothing here runs, unpacks or opens the file.
//
// One operation at a time; a new one cancels the one running. Callbacks run on the main thread, once;
// cancel() ends the running operation without calling its callback.
//
// Thread contract: main thread only.
class UpdateFetcher : public QObject {
    Q_OBJECT

public:
    using FeedDone = std::function<void(Result<QByteArray>)>;
    using DownloadDone = std::function<void(Result<std::filesystem::path>)>;
    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;

    static constexpr int redirectLimit = 5;
    static constexpr std::int64_t feedLimit = 1 << 20;

    explicit UpdateFetcher(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~UpdateFetcher() override;

    void fetchFeed(const QUrl& url, FeedDone done);
    void download(const UpdateEnclosure& enclosure, const std::filesystem::path& folder, const std::string& name,
                  Progress progress, DownloadDone done);
    void cancel();
    bool busy() const { return reply_ != nullptr; }

    // Whether a verified file of `enclosure` is already at `file` (length and SHA-256 checked).
    static bool matches(const std::filesystem::path& file, const UpdateEnclosure& enclosure);

private:
    enum class Kind { feed, download };
    void request(const QUrl& url);
    void readAvailable();
    void finished();
    void fail(std::string message);
    // Lets go of the reply (aborted, unheard) and, for a download, deletes the part file.
    void dropReply();
    void clear();

    QNetworkAccessManager& network_;
    QPointer<QNetworkReply> reply_;
    Kind kind_ = Kind::feed;
    int redirects_ = 0;
    FeedDone feedDone_;
    DownloadDone downloadDone_;
    Progress progress_;
    QByteArray feed_;
    UpdateEnclosure enclosure_;
    std::filesystem::path part_;
    std::filesystem::path target_;
    std::ofstream out_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    std::int64_t received_ = 0;
};

}  // namespace lumivane
