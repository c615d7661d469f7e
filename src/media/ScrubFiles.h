#pragma once

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <optional>

namespace lumivane {

// What scrub proxies and filmstrips share: the folder their files live in and the form of their pictures.
// Any thread.

// The "Scrub" cache folder, made on demand.
std::filesystem::path scrubFolder();

// The picture as a complete JPEG file at the given quality (0 to 100); none for a null picture or when it
// can't be encoded.
std::optional<QByteArray> encodeJpeg(const QImage& image, int quality);

}  // namespace lumivane
