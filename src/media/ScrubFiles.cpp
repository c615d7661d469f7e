/*
 * Locates the folder for scrub pictures and encodes them as JPEG in memory, keeping no state
 * between calls.
 */
#include "media/ScrubFiles.h"

#include <QBuffer>
#include <QImageWriter>

#include "platform/files/AppPaths.h"

namespace lumivane {

std::filesystem::path scrubFolder() { return AppPaths::applicationSupportSubfolder("Scrub"); }

std::optional<QByteArray> encodeJpeg(const QImage& image, int quality) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    // Writes go straight into `bytes`, so the result needs no copying out.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

}  // namespace lumivane
