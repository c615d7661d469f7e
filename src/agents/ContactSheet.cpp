/*
 * Turns one library item into a single JPEG for an agent, with make() as the way in. A photo goes
 * through photo() and straight to jpeg(). A video passes through frameTimes(), is decoded by up to
 * four tasks side by side, then laid out by draw() and encoded by jpeg(). Times and pictures
 * travel as pairs from the moment they are grabbed, so a frame that can't be read drops out
 * together with its time. When nothing is left to show, the result is empty rather than a blank
 * sheet.
 */
#include "agents/ContactSheet.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <future>

#include "agents/MCPToolPieces.h"
#include "analysis/FrameSampling.h"
#include "platform/image/PictureFile.h"

namespace lumivane {

namespace {

// The labels' font: figures of one width, 15 pixels, semibold.
QFont labelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // A size in pixels, unlike one in points, doesn't change with the resolution Qt assumes for
    // the device, so labels keep their proportion to the cells.
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

std::vector<double> ContactSheet::frameTimes(const SourceBounds& content, int frames, const std::vector<double>& times) {
    std::vector<double> out;
    if (!times.empty()) {
        // Given times win over `frames`; those past the twelfth are dropped, and order and repeats
        // stay as asked.
        for (std::size_t i = 0; i < times.size() && out.size() < maxFrames; ++i) out.push_back(content.keep(times[i]));
        return out;
    }
    const int n = std::clamp(frames, 1, maxFrames);
    const double length = content.end - content.first;
    // The half step lands in the middle of each part, away from both ends: content from 0 to 12 s
    // with 4 frames gives 1.5, 4.5, 7.5 and 10.5.
    for (int i = 0; i < n; ++i) out.push_back(content.first + (i + 0.5) * length / n);
    return out;
}

// Zero counts as one, so the division never meets zero columns. Rows are rounded up: 5 frames give
// 3 columns and (5 + 2) / 3 = 2 rows, 12 give 4 columns and 3 rows.
ContactSheet::Grid ContactSheet::grid(std::size_t frames) {
    const int k = static_cast<int>(std::max<std::size_t>(frames, 1));
    const int columns = k <= 3 ? k : k == 4 ? 4 : k <= 6 ? 3 : 4;
    return {columns, (k + columns - 1) / columns};
}

QImage ContactSheet::draw(const std::vector<Frame>& frames) {
    if (frames.empty()) return {};
    const Grid g = grid(frames.size());
    const int w = frames.front().second.width(), h = frames.front().second.height();
    // Gaps lie between cells only: five frames of 360 × 202 make a sheet 3 · 360 + 2 · 4 = 1088
    // wide and 2 · 202 + 4 = 408 high.
    QImage sheet(g.columns * w + (g.columns - 1) * gap, g.rows * h + (g.rows - 1) * gap, QImage::Format_RGB32);
    sheet.fill(QColor::fromRgbF(0.1f, 0.1f, 0.1f));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const auto labels = MCPToolPieces::frameLabels([&] {
        std::vector<double> times;
        for (const auto& frame : frames) times.push_back(frame.first);
        return times;
    }());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QImage& picture = frames[i].second;
        const int column = static_cast<int>(i) % g.columns, row = static_cast<int>(i) / g.columns;
        const QRectF cell(column * (w + gap), row * (h + gap), w, h);
        if (picture.width() > 0 && picture.height() > 0) {
            // The smaller ratio fits both sides and also enlarges small pictures: 180 × 360 in a
            // 360 × 202 cell is scaled by 0.561 to 101 × 202 and starts 129.5 pixels in.
            const double scale = std::min(double(w) / picture.width(), double(h) / picture.height());
            const QSizeF size(picture.width() * scale, picture.height() * scale);
            const QRectF target(cell.x() + (w - size.width()) / 2, cell.y() + (h - size.height()) / 2, size.width(), size.height());
            painter.drawImage(target, picture);
        }
        const QString label = QString::fromStdString(labels[i]);
        const QSizeF text(metrics.horizontalAdvance(label), metrics.height());
        // The box leaves 4 pixels beside the text and 2 above and below it, which the text
        // rectangle below relies on.
        const QRectF box(cell.x() + 4, cell.y() + 4, text.width() + 8, text.height() + 4);
        painter.fillRect(box, QColor(0, 0, 0, 153));
        painter.setPen(Qt::white);
        painter.drawText(QRectF(box.x() + 4, box.bottom() - 2 - text.height(), text.width(), text.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    // The painter refers to the sheet, so it has to finish before the image is handed back.
    painter.end();
    return sheet;
}

std::optional<QImage> ContactSheet::photo(const std::string& path) {
    const Result<QImage> image = readPictureFile(path, photoLimit);
    if (!image || image->isNull()) return std::nullopt;
    return *image;
}

QByteArray ContactSheet::jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    // A failed write may leave some bytes in the buffer; they are discarded so that empty is the
    // one sign of failure.
    if (image.isNull() || !writer.write(image)) return {};
    return bytes;
}

std::optional<ContactSheet::Picture> ContactSheet::make(const MediaAsset& asset, int frames, const std::vector<double>& times) {
    const std::string path = asset.playablePath.value_or(asset.path);
    if (asset.kind == MediaKind::image) {
        const auto image = photo(path);
        if (!image) return std::nullopt;
        Picture picture{jpeg(*image), {}};
        if (picture.jpeg.isEmpty()) return std::nullopt;
        return picture;
    }
    if (asset.kind != MediaKind::video || !(asset.contentLength() > 0)) return std::nullopt;
    std::vector<double> asked = frameTimes(sourceBounds(asset, false), frames, times);
    // Read in time order (the decoder then only runs forward); equal times keep their order.
    std::stable_sort(asked.begin(), asked.end());
    const auto track = firstVideoTrack(path);
    if (!track) return std::nullopt;
    av::FrameGrabberSettings settings;
    // The picture may lie up to this far from the time asked for, yet the label shows the time
    // asked for.
    settings.toleranceBefore = settings.toleranceAfter = 0.1;
    settings.maxWidth = settings.maxHeight = frameLimit;
    settings.applyOrientation = true;
    settings.convertHDR = true;
    // Frames far apart each cost a seek and a run from the keyframe before them: stretches of the times
    // are read side by side, each by a decoder of its own.
    const std::size_t parts = std::clamp<std::size_t>(asked.size() / 3, 1, 4);
    std::vector<std::future<std::vector<std::optional<QImage>>>> reads;
    for (std::size_t part = 0; part < parts; ++part) {
        // One stretch ends where the next begins, so no time is skipped or read twice: 7 times in
        // 2 parts split into 0–2 and 3–6.
        const std::vector<double> stretch(asked.begin() + static_cast<std::ptrdiff_t>(asked.size() * part / parts),
                                          asked.begin() + static_cast<std::ptrdiff_t>(asked.size() * (part + 1) / parts));
        av::FrameGrabberSettings own = settings;
        own.queueLabel = "lumivane.look" + std::to_string(part);
        // Each task holds its own copies, because `stretch` and `own` end with this pass of the
        // loop.
        reads.push_back(std::async(std::launch::async, [path, track = *track, stretch, own] { return grabFrames(path, track, stretch, own); }));
    }
    std::vector<std::optional<QImage>> grabbed;
    // Results are collected in the order the tasks were started, whichever ends first, so
    // grabbed[i] belongs to asked[i].
    for (auto& read : reads)
        for (auto& frame : read.get()) grabbed.push_back(std::move(frame));
    std::vector<Frame> shown;
    for (std::size_t i = 0; i < asked.size(); ++i)
        if (grabbed[i] && !grabbed[i]->isNull()) shown.emplace_back(asked[i], *grabbed[i]);
    if (shown.empty()) return std::nullopt;
    // Qt keeps a font cache for each thread that draws text, freed only when that thread ends. A queue's
    // workers last until the process ends, after Qt's own storage is gone: the labels are drawn on a
    // thread of their own that ends with this call.
    const QImage drawn = std::async(std::launch::async, [&shown] { return draw(shown); }).get();
    Picture picture{jpeg(drawn), {}};
    if (picture.jpeg.isEmpty()) return std::nullopt;
    // Taken from the frames shown, not from those asked for, so the list matches the cells.
    for (const auto& frame : shown) picture.times.push_back(frame.first);
    return picture;
}

}  // namespace lumivane
