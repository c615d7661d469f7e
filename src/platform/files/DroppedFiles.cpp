/*
 * Splits a drag into local files, which exist already, and image data, which has to become a file
 * first. Local files win: droppedFilePromises returns nothing once loadDroppedFileURLs finds one.
 * Otherwise the image bytes go into a promise that no longer needs the QMimeData. A file is made
 * only when receive() is given a staging folder; a job on a serial queue then checks and writes
 * the bytes and hands the reader the path, or nullopt on failure.
 */
#include "platform/files/DroppedFiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/DroppedImageName.h"
#include "platform/files/FilePromise.h"
#include "platform/image/PictureFile.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// Image data riding on a drag: written, as it came, into the staging folder by a worker.
class DroppedImagePromise final : public FilePromise {
public:
    DroppedImagePromise(QByteArray bytes, std::string name) : bytes_(std::move(bytes)), name_(std::move(name)) {}

    int typeCount() const override { return 1; }

    void receive(const fs::path& staging, Reader reader) override {
        static const std::shared_ptr<DispatchQueue> writer = DispatchQueue::serial("lumivane.droppedimages");
        // The job carries its own bytes and name, so the promise may be gone by the time it runs.
        // The reader is called from this job, not by the caller of receive().
        writer->async([bytes = bytes_, name = name_, staging, reader = std::move(reader)] {
            reader(writeImage(bytes, staging / name));
        });
    }

private:
    // Only bytes that decode as a picture are written; the file is new (never replacing one).
    static std::optional<fs::path> writeImage(const QByteArray& bytes, const fs::path& path) {
        // Decoding is only a test: the picture is dropped and the original bytes are written
        // unchanged.
        if (readPictureData(bytes).isNull()) return std::nullopt;
        // With O_EXCL a name already taken in the staging folder fails here, so the unlink below
        // can only hit a file this call made.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return std::nullopt;
        bool ok = true;
        // write() may take fewer bytes than offered: if it takes 4 of 10, the next round offers 6
        // from offset 4. EINTR leaves done as it is and tries again.
        for (qsizetype done = 0; ok && done < bytes.size();) {
            const ssize_t wrote = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
            if (wrote < 0) ok = errno == EINTR;
            else done += wrote;
        }
        // close() stands first so that it runs even after a failed write; its own error also fails
        // the file.
        ok = (::close(fd) == 0) && ok;
        if (!ok) {
            ::unlink(path.c_str());
            return std::nullopt;
        }
        return path;
    }

    QByteArray bytes_;
    std::string name_;
};

}  // namespace

std::vector<fs::path> loadDroppedFileURLs(const QMimeData* data) {
    std::vector<fs::path> files;
    if (!data) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return files;
}

bool carriesDroppedFiles(const QMimeData* data) {
    if (!data) return false;
    // A yes is no guarantee of a promise: droppedFilePromises still needs non-empty bytes or an
    // image it can encode.
    if (!loadDroppedFileURLs(data).empty() || data->hasImage()) return true;
    const QStringList formats = data->formats();
    return std::any_of(formats.begin(), formats.end(),
                       [](const QString& format) { return format.startsWith(QStringLiteral("image/")); });
}

std::vector<std::shared_ptr<FilePromise>> droppedFilePromises(const QMimeData* data) {
    if (!data || !loadDroppedFileURLs(data).empty()) return {};
    // The first image format that yields bytes is used, in the order the drag lists them.
    for (const QString& format : data->formats()) {
        if (!format.startsWith(QStringLiteral("image/"))) continue;
        const QByteArray bytes = data->data(format);
        if (bytes.isEmpty()) continue;
        std::string urlName;
        for (const QUrl& url : data->urls())
            if (!url.fileName().isEmpty()) {
                urlName = url.fileName().toStdString();
                break;
            }
        return {std::make_shared<DroppedImagePromise>(bytes, droppedImageName(urlName, format.mid(6).toStdString()))};
    }
    // A picture Qt holds only decoded (no bytes of a format): sent as PNG.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            return {std::make_shared<DroppedImagePromise>(bytes, droppedImageName({}, "png"))};
    }
    return {};
}

}  // namespace lumivane
