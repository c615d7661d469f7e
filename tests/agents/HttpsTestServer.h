/*
 * Serves canned replies over TLS so that a test can point a real client at a local address. The
 * constructor makes a key and certificate, then listens; each accepted socket gathers its request
 * until the blank line, has its path looked up in the answers, and is written a reply. Everything
 * runs on Qt signals, so requests are served only while the event loop of the server's thread
 * turns. Tests fill in the answers before the request arrives and give the client the authorities
 * to trust.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane::testsupport {

// An HTTPS server on the loopback interface for download tests: a certificate for 127.0.0.1 made by
// openssl at test time, and a table of answers by path. One request per connection.
class HttpsTestServer {
public:
    struct Answer {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;  // Content-Length is added unless given
        QByteArray body;
        bool endless = false;   // streams bytes without a length until the client goes
        bool holdOpen = false;  // sends the headers (and body) and keeps the connection open
    };

    explicit HttpsTestServer(const std::filesystem::path& folder) {
        const auto key = folder / "key.pem";
        const auto cert = folder / "cert.pem";
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                  "-keyout", QString::fromStdString(key.string()), "-out",
                                  QString::fromStdString(cert.string()), "-days", "1", "-subj", "/CN=127.0.0.1",
                                  "-addext", "subjectAltName=IP:127.0.0.1"});
        // On failure the test is marked failed but construction still completes: the server never
        // listens and the authorities stay empty.
        if (!openssl.waitForFinished(300000) || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl failed: " << openssl.readAllStandardError().toStdString();
            return;
        }
        const auto certificates = QSslCertificate::fromPath(QString::fromStdString(cert.string()));
        QFile keyFile(QString::fromStdString(key.string()));
        keyFile.open(QIODevice::ReadOnly);
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificates.value(0));
        ssl.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(ssl);
        // The certificate is self-signed, so it is also the authority a client needs in order to
        // accept it.
        authorities = certificates;
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) serve(socket);
        });
        // No port is named, so the system picks a free one, which the URLs read back.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost)) << server_.errorString().toStdString();
    }

    std::string url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

    QList<QSslCertificate> authorities;
    std::map<std::string, Answer> answers;
    std::vector<std::string> userAgents;  // of every request, in order
    // Summed over all connections and never reset here.
    qint64 endlessSent = 0;

private:
    void serve(QSslSocket* socket) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            // A request may come in pieces; nothing is answered until its headers are complete.
            if (!request->contains("\r\n\r\n")) return;
            const QList<QByteArray> lines = request->left(request->indexOf("\r\n\r\n")).split('\n');
            // Splitting at the newline leaves a carriage return on each line, which the trim
            // removes; 11 is the length of "user-agent:".
            for (const auto& line : lines)
                if (line.toLower().startsWith("user-agent:")) userAgents.push_back(line.mid(11).trimmed().toStdString());
            // "GET /a.bin HTTP/1.1" gives "/a.bin"; a malformed first line gives an empty path
            // rather than a failure.
            const std::string path = lines.value(0).split(' ').value(1).toStdString();
            request->clear();
            const auto found = answers.find(path);
            respond(socket, found != answers.end() ? found->second : Answer{404, {{"Content-Type", "text/html"}}, "gone"});
        });
    }

    void respond(QSslSocket* socket, const Answer& answer) {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nConnection: close\r\n";
        bool length = false;
        for (const auto& [name, value] : answer.headers) {
            head += QByteArray::fromStdString(name) + ": " + QByteArray::fromStdString(value) + "\r\n";
            // Only this exact spelling counts as a given length, which lets a test announce a size
            // that differs from the body.
            length = length || name == "Content-Length";
        }
        if (!length && !answer.endless) head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        socket->write(head + "\r\n" + answer.body);
        if (answer.endless) {
            // Keeps the pipe full until the client stops reading or a generous limit is reached.
            QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, [this, socket] {
                // The count is checked before a chunk is added, so from zero the last one brings
                // it to 64 MiB plus 64 KiB. The socket then stays open, silent.
                if (socket->state() != QAbstractSocket::ConnectedState || endlessSent > (64 << 20)) return;
                // At most about 1 MiB waits unsent, so a slow reader doesn't make the buffer grow.
                if (socket->encryptedBytesToWrite() > (1 << 20)) return;
                const QByteArray chunk(64 * 1024, 'x');
                endlessSent += chunk.size();
                socket->write(chunk);
            });
            return;
        }
        // Bytes still queued are sent before the connection closes.
        if (!answer.holdOpen) socket->disconnectFromHost();
    }

    // Declared last, so it is destroyed first, while the tables its handlers use still exist.
    QSslServer server_;
};

}  // namespace lumivane::testsupport
