/*
 * Downloads one sound file and stores it with a note of its origin. fetch() runs the steps in
 * order: check the link, open a temporary file in the target folder, stream the reply into it,
 * judge the transfer, probe the sound, pick a stem and extension, link the file under a free name,
 * then append to the sources list. The transfer's callbacks share one Transfer record, in which
 * the first reason to stop is kept. The temporary file must lie in the target folder, because a
 * hard link can't cross file systems.
 */
#include "agents/MediaDownload.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/av/AudioProbe.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/AppPaths.h"
#include "platform/files/AtomicFile.h"

namespace lumivane::MediaDownload {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHttpsOnly = "Use an https link to the audio file.";
constexpr const char* kWebPage =
    "That link is a web page, not an audio file. Find the direct link to the file (it usually ends in .mp3 or .wav).";
constexpr const char* kEmpty = "The download was empty.";
constexpr const char* kTooBig = "That file is over 200 MB, too big for a music track.";
constexpr const char* kNotAudio = "That file isn't audio Lumivane can play. Find the direct link to an .mp3 or .wav.";
// The demuxers a downloaded file may be read by: none of them follows a reference to another file.
constexpr const char* kAudioFormats = "mp3,mov,aac,wav,aiff,caf,flac";

// Written in lower case, since accepted() compares exactly and extensionOf() lowers what it
// returns.
constexpr std::array<std::string_view, 8> kAcceptedExtensions{"mp3", "m4a", "aac", "wav", "aif", "aiff", "caf", "flac"};

Error refusal(std::string message) { return makeError(ErrorKind::badInput, std::move(message)); }

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// UTF-8 bytes can be in a plain char.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool accepted(const std::string& extension) {
    return std::find(kAcceptedExtensions.begin(), kAcceptedExtensions.end(), extension) != kAcceptedExtensions.end();
}

// The extension of a file name in lower case, "" without one.
std::string extensionOf(std::string_view name) {
    // Folders go first, so a dot in one is not taken for an extension: "v1.2/track" gives "". A
    // dot at position 0 doesn't count either, so ".mp3" has none.
    const auto slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return lowered(std::string(name.substr(dot + 1)));
}

// Follows the same rules as extensionOf() and cuts at the last dot only: "a/song.final.mp3"
// becomes "song.final", while ".mp3" stays whole.
std::string withoutExtension(std::string_view name) {
    const auto slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const auto dot = name.find_last_of('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

// Takes the path alone, percent-decoded, so a query such as "?f=x.mp3" decides neither the
// extension nor the stem.
std::string linkPath(std::string_view link) {
    return QUrl(QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size()))).path().toStdString();
}

// A line of "Sources.txt" keeps to its one line, whatever the agent sent.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return text;
}

// Keeps the letters as typed, where QUrl would lower-case the scheme; fetch() compares the result
// exactly. Without a colon the result is empty and the link is refused.
std::string schemeAsTyped(std::string_view link) {
    const auto colon = link.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(link.substr(0, colon));
}

// What the transfer left: the response's facts and why it stopped, if we stopped it.
struct Transfer {
    enum class Stop { none, tooBig, deadline, writeFailed };
    Stop stop = Stop::none;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::string errorText;
    // Stays empty when the reply carries no HTTP status, as with a "file:" link; transferRefusal()
    // then skips its status check.
    std::optional<int> status;
    std::string mimeType;
    std::string suggestedName;
    std::int64_t received = 0;
};

using TransferDone = std::function<void(Transfer)>;

// Returns at once; done is called from the finished handler, which an abort reaches too. The
// caller must keep out open until then, as only the raw pointer is held here.
void startTransfer(const QUrl& url, QFile* out, const Options& options, TransferDone done) {
    auto* manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Lumivane"));
    // This policy refuses a redirect from https to http, so a link accepted as https stays
    // encrypted at every hop.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Limits silence, not length: the count restarts whenever bytes move. The timer below bounds
    // the whole transfer.
    request.setTransferTimeout(static_cast<int>(options.idleLimit.count()));
    if (!options.extraAuthorities.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(options.extraAuthorities);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = manager->get(request);
    auto state = std::make_shared<Transfer>();
    const std::int64_t cap = options.sizeCap;
    // Only the first reason is stored, so a later one can't change the refusal. abort() emits
    // finished, which may run that handler before stop() returns; whatever it reads must be set
    // beforehand.
    const auto stop = [reply, state](Transfer::Stop why) {
        if (state->stop == Transfer::Stop::none) state->stop = why;
        reply->abort();
    };

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, cap, stop] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An error answer is not stopped for its declared size, so that the refusal can name the
        // status instead.
        if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Gives up before the body arrives when the declared length is already over the cap. A
        // reply without a length is caught by the running count below.
        if (length.isValid() && length.toLongLong() > cap) stop(Transfer::Stop::tooBig);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state, out, cap, stop] {
        const QByteArray bytes = reply->readAll();
        // Counted before writing, so the piece that crosses the cap never reaches the file.
        // Exactly cap bytes still pass.
        state->received += bytes.size();
        if (state->received > cap) return stop(Transfer::Stop::tooBig);
        if (out->write(bytes) != bytes.size()) {
            // Must come before stop(), since the finished handler fills errorText from the reply
            // if it is still empty.
            state->errorText = out->errorString().toStdString();
            stop(Transfer::Stop::writeFailed);
        }
    });
    // With the reply as context, the timer is dropped once the reply is destroyed and can't abort
    // a dead object.
    QTimer::singleShot(options.deadline, reply, [stop] { stop(Transfer::Stop::deadline); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, manager, state, out, done = std::move(done)] {
        // Bytes may still wait in the reply when it finishes. After a stop they are left alone, as
        // the file is refused anyway.
        if (state->stop == Transfer::Stop::none && reply->bytesAvailable() > 0) {
            const QByteArray rest = reply->readAll();
            state->received += rest.size();
            out->write(rest);
        }
        // Pushes QFile's buffer out, because the sound check opens the file by its path and would
        // otherwise miss the tail.
        out->flush();
        state->error = reply->error();
        if (state->errorText.empty()) state->errorText = reply->errorString().toStdString();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) state->status = status.toInt();
        // The MIME type alone, lower-cased as types are compared, without parameters such as the charset.
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        state->mimeType = type.left(type.indexOf(u';') < 0 ? type.size() : type.indexOf(u';')).trimmed().toLower().toStdString();
        state->suggestedName = suggestedFileName(reply->rawHeader("Content-Disposition"));
        // Deleted later, not here: this code runs inside a signal of the reply, which the manager
        // owns.
        reply->deleteLater();
        manager->deleteLater();
        done(*state);
    });
}

// Why the transfer gives no file, in the order a person would want to hear it; none when it gave one.
std::optional<std::string> transferRefusal(const Transfer& t, std::int64_t cap) {
    using Stop = Transfer::Stop;
    if (t.stop == Stop::deadline) return "Couldn't download it: it took longer than 10 minutes.";
    if (t.stop == Stop::writeFailed) return "Couldn't download it: " + t.errorText;
    // Qt numbers the failures below the server's answers (connection, TLS, redirects) under 200.
    const bool transport = t.error != QNetworkReply::NoError && t.error < 200;
    // A stop for size also shows up as a transport error, since abort() reports a cancelled
    // operation, numbered under 200. It is let through here to get its own sentence further down.
    if (transport && t.stop != Stop::tooBig) return "Couldn't download it: " + t.errorText;
    if (t.status && (*t.status < 200 || *t.status > 299))
        return "The site answered " + std::to_string(*t.status) + "; that link didn't give a file.";
    if (t.mimeType.starts_with("text/") || t.mimeType.find("html") != std::string::npos ||
        t.mimeType.find("json") != std::string::npos)
        return kWebPage;
    // The count is tested as well because the bytes drained in the finished handler are added
    // without a stop.
    if (t.stop == Stop::tooBig || t.received > cap) return kTooBig;
    if (t.error != QNetworkReply::NoError) return "Couldn't download it: " + t.errorText;
    if (t.received < 1) return kEmpty;
    return std::nullopt;
}

std::shared_ptr<DispatchQueue> checkingQueue() {
    static auto queue = DispatchQueue::concurrent("lumivane.download", 2);
    return queue;
}

// Gives the file its own name in the folder without ever replacing one: "Name.mp3", "Name 2.mp3", ….
Result<fs::path> adopt(const fs::path& temporary, const fs::path& folder, const std::string& stem,
                       const std::string& extension) {
    // link() creates the name and fails with EEXIST in one step, so two downloads finishing
    // together can't take the same one. A check followed by a rename would leave a gap between
    // them. Any other error ends the loop.
    for (int counter = 1;; ++counter) {
        const fs::path candidate =
            folder / (stem + (counter == 1 ? std::string() : " " + std::to_string(counter)) + "." + extension);
        if (::link(temporary.c_str(), candidate.c_str()) == 0) return candidate;
        if (errno != EEXIST)
            return makeError(ErrorKind::io, "Couldn't save “" + candidate.filename().string() + "”: " + std::strerror(errno) + ".");
    }
}

void noteSource(const fs::path& folder, const std::string& entry) {
    const fs::path sources = folder / "Sources.txt";
    // Opened without O_CREAT so that a missing file shows as ENOENT. O_APPEND puts each write at
    // the current end, even if another writer has added to the file meanwhile.
    const int fd = ::open(sources.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Only a missing file is written whole: one that is there but can't be appended to (a link, no
        // permission) keeps what it holds, and the download stays.
        if (errno == ENOENT) (void)writeFileAtomically(sources, entry);
        return;
    }
    std::string_view rest = entry;
    while (!rest.empty()) {
        // write() may take only part of the text, so the loop goes on with the remainder. An error
        // ends it quietly; the stored download doesn't depend on the note.
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(fd);
}

}  // namespace

// Reads a quoted value up to its closing quote and a bare one up to the next semicolon:
// attachment; filename="a/b.mp3" gives "b.mp3".
std::string suggestedFileName(const QByteArray& disposition) {
    const QString text = QString::fromUtf8(disposition);
    const qsizetype at = text.indexOf(QLatin1String("filename="), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    QString name = text.mid(at + 9);
    if (name.startsWith(u'"')) {
        name = name.mid(1);
        name = name.left(name.indexOf(u'"') < 0 ? name.size() : name.indexOf(u'"'));
    } else {
        name = name.left(name.indexOf(u';') < 0 ? name.size() : name.indexOf(u';')).trimmed();
    }
    // Drops any folders, with either kind of slash. With neither present, lastIndexOf gives -1 and
    // the added 1 keeps the whole name.
    name = name.mid(std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\')) + 1);
    return name.toStdString();
}

// Tries the link, then the suggested name, then the type, and takes an extension only from the
// accepted list. A link ending in "get.php" with no suggested name and the type "audio/wav; x=1"
// gives "wav".
std::string extensionFor(std::string_view link, std::string_view suggestedName, std::string_view mimeType) {
    if (const auto fromLink = extensionOf(linkPath(link)); accepted(fromLink)) return fromLink;
    if (const auto fromName = extensionOf(suggestedName); accepted(fromName)) return fromName;
    // Parameters such as "; charset=…" are not part of the type.
    const std::string type(mimeType.substr(0, std::min(mimeType.find(';'), mimeType.size())));
    static const std::array<std::pair<std::string_view, std::string_view>, 12> byType{{
        {"audio/mpeg", "mp3"}, {"audio/mp3", "mp3"}, {"audio/mp4", "m4a"}, {"audio/x-m4a", "m4a"},
        {"audio/aac", "m4a"}, {"audio/wav", "wav"}, {"audio/x-wav", "wav"}, {"audio/wave", "wav"},
        {"audio/aiff", "aiff"}, {"audio/x-aiff", "aiff"}, {"audio/flac", "flac"}, {"audio/x-flac", "flac"},
    }};
    for (const auto& [name, extension] : byType)
        if (type == name) return std::string(extension);
    // Reached when nothing matched; fetch() asks only after the probe has found playable sound.
    return "mp3";
}

// The order matters: replacing and trimming come before the dots, and the cut comes last.
// "../AC/DC: Live" turns into ".. AC DC  Live" and then "AC DC  Live".
std::string safeFileName(std::string_view text) {
    QString name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (QChar& c : name)
        if (QStringView(u"/\\:?%*|\"<>").contains(c) || c.category() == QChar::Other_Control ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    name = name.trimmed();
    // A name starting with a dot would hide the file.
    qsizetype start = 0;
    while (start < name.size() && (name[start] == u'.' || name[start].isSpace())) ++start;
    name = name.mid(start);
    if (name.isEmpty()) return "Music";
    // Counts graphemes, so a letter with a combining accent is one character and is never split
    // from it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype end = name.size();
    while (graphemes.toNextBoundary() >= 0) {
        // The search starts at position 0, so the first boundary ends the first character and the
        // eightieth ends the last one kept. Shorter names keep end at their full size.
        if (++count == 80) {
            end = graphemes.position();
            break;
        }
    }
    // On malformed text the finder may stop inside a surrogate pair; half a pair would be written as "?".
    if (end > 0 && end < name.size() && name[end - 1].isHighSurrogate() && name[end].isLowSurrogate()) --end;
    return name.left(end).toStdString();
}

fs::path folder(const std::optional<fs::path>& projectFile) {
    // An empty project path counts as no project; its parent would be empty too and give a folder
    // relative to the working directory.
    if (projectFile && !projectFile->empty()) return projectFile->parent_path() / "Downloaded Music";
    return AppPaths::applicationSupportSubfolderPath("Downloaded Music");
}

// Both parameters are taken by value, because the coroutine suspends and references to the
// caller's objects might not outlive the wait.
Task<Result<fs::path>> fetch(Request request, Options options) {
    const std::string scheme = schemeAsTyped(request.link);
    const bool fileLink = options.allowFileLinks && scheme == "file";
    if (scheme != "https" && !fileLink) co_return refusal(kHttpsOnly);
    // Strict mode makes a malformed link invalid instead of letting Qt repair it into another
    // address.
    const QUrl url(QString::fromStdString(request.link), QUrl::StrictMode);
    if (!url.isValid()) co_return refusal(kHttpsOnly);

    std::error_code made;
    fs::create_directories(request.folder, made);
    if (made) co_return makeError(ErrorKind::io, "Couldn't make the folder “" + request.folder.string() + "”: " + made.message() + ".");
    // Removed when this frame ends, whatever happens: only a hard link made by adopt() outlives it.
    auto temporary = std::make_shared<QTemporaryFile>(QString::fromStdString((request.folder / ".download-XXXXXX").string()));
    if (!temporary->open())
        co_return makeError(ErrorKind::io, "Couldn't write in “" + request.folder.string() + "”: " + temporary->errorString().toStdString());

    // Capturing url and options by reference works because both live in this frame, which stays
    // suspended until done is called.
    std::function<void(TransferDone)> transfer = [&url, temporary, &options](TransferDone done) {
        startTransfer(url, temporary.get(), options, std::move(done));
    };
    const Transfer received = co_await awaitCompletion<Transfer>(transfer);
    if (const auto refused = transferRefusal(received, options.sizeCap)) co_return refusal(*refused);

    // QTemporaryFile creates its file for the owner alone, and a hard link shares the mode of the
    // file it names, so the stored file gets these permissions too.
    temporary->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const std::string path = temporary->fileName().toStdString();
    std::function<void(std::function<void(Result<double>)>)> check = [path](std::function<void(Result<double>)> done) {
        checkingQueue()->async([path, done = std::move(done)] { done(av::probeAudioSeconds(path, kAudioFormats)); });
    };
    const Result<double> seconds = co_await awaitCompletion<Result<double>>(check);
    // A failed probe and a sound shorter than one second get the same sentence.
    if (!seconds || *seconds < 1) co_return refusal(kNotAudio);

    const std::string extension = extensionFor(request.link, received.suggestedName, received.mimeType);
    // The asked-for name wins, then the server's, then the link's. A link ending in a slash leaves
    // an empty stem, which safeFileName() turns into "Music".
    const std::string stem = safeFileName(request.name ? *request.name
                                          : !received.suggestedName.empty() ? withoutExtension(received.suggestedName)
                                                                            : withoutExtension(linkPath(request.link)));
    Result<fs::path> stored = adopt(path, request.folder, stem, extension);
    if (!stored) co_return stored.error();

    // The file name needs no oneLine(), as safeFileName() has already replaced line breaks. The
    // blank line at the end separates this entry from the next.
    const std::string entry = stored->filename().string() + "\n" +
                              "  Downloaded: " + QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString() + "\n" +
                              "  File: " + oneLine(request.link) + "\n" +
                              "  Found on: " + oneLine(request.sourcePage.value_or("not given")) + "\n" +
                              "  Licence: " + oneLine(request.licence.value_or("not given")) + "\n\n";
    noteSource(request.folder, entry);
    co_return stored;
}

}  // namespace lumivane::MediaDownload
