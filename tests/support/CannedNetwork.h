#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <map>
#include <vector>

// A network that answers from a table instead of the internet: each address has a status, an optional
// Location and a body; any other address fails as an unknown host. Every request is recorded. Replies
// arrive on a later turn of the event loop, in two pieces, as real ones do.

namespace lumivane::testsupport {

struct CannedAnswer {
    int status = 200;
    QByteArray body;
    QString location;  // a redirect's target
};

class CannedReply : public QNetworkReply {
public:
    CannedReply(const QNetworkRequest& request, const CannedAnswer* answer, QObject* parent) : QNetworkReply(parent) {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        if (answer) {
            body_ = answer->body;
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer->status);
            if (!answer->location.isEmpty())
                setAttribute(QNetworkRequest::RedirectionTargetAttribute, QUrl(answer->location));
            if (answer->status >= 400) setError(ContentNotFoundError, QStringLiteral("Not found"));
        } else {
            setError(HostNotFoundError, QStringLiteral("Host not found"));
        }
        QTimer::singleShot(0, this, [this] {
            held_ = body_.size() / 2;
            emit metaDataChanged();
            if (!body_.isEmpty()) emit readyRead();
            QTimer::singleShot(0, this, [this] {
                held_ = 0;
                if (!body_.isEmpty()) emit readyRead();
                setFinished(true);
                emit finished();
            });
        });
    }

    void abort() override { aborted_ = true; }
    qint64 bytesAvailable() const override { return body_.size() - offset_ - held_ + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, static_cast<qint64>(body_.size()) - offset_ - held_);
        if (count <= 0) return 0;
        std::copy_n(body_.constData() + offset_, count, data);
        offset_ += count;
        return count;
    }

private:
    QByteArray body_;
    qint64 offset_ = 0;
    qint64 held_ = 0;
    bool aborted_ = false;
};

class CannedNetwork : public QNetworkAccessManager {
public:
    std::map<QString, CannedAnswer> answers;
    std::vector<QUrl> requests;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
        requests.push_back(request.url());
        const auto found = answers.find(request.url().toString());
        return new CannedReply(request, found == answers.end() ? nullptr : &found->second, this);
    }
};

}  // namespace lumivane::testsupport
