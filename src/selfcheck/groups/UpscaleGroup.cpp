/*
 * Enlarges a small drawn picture with the upscaler under test and with plain scaling, then
 * compares the two for orientation, colours and edge width. Pictures cross over to video frames
 * and back inside sharedUpscale, so the measuring code handles only images and can be given
 * another upscale step. The timing runs only after the test picture came back, and its result is
 * reported without affecting the verdict.
 */
#include "selfcheck/groups/UpscaleGroup.h"

#include <QPainter>

#include <array>
#include <chrono>
#include <cstring>

#include "render/Upscaler.h"
#include "selfcheck/ReportText.h"

namespace lumivane {

namespace {

// Test and timing use different picture sizes, so each gets its own slot and the buffers kept for
// it.
constexpr int testSlot = 99;
constexpr int timingSlot = 98;
constexpr int timedCalls = 20;

// Lays the layer (bottom-up, from (0, 0)) over the picture, bottom-left corners together.
void layOver(QImage& picture, const QImage& layer) {
    QPainter painter(&picture);
    // QPainter counts y from the top, so a layer 30 high in a picture 180 high is drawn at y 150
    // to rest on the bottom edge.
    painter.drawImage(0, picture.height() - layer.height(), layer);
}

// Layers are drawn in list order, so a later one covers those before it.
QImage solidPicture(int width, int height, const std::vector<std::pair<RGBA, QRect>>& layers) {
    QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    picture.fill(Qt::transparent);
    for (const auto& [colour, rectangle] : layers) layOver(picture, solidColourImage(colour, rectangle));
    return picture;
}

av::VideoFrame frameOf(const QImage& picture) {
    // On a little-endian machine this format lies in memory as B, G, R, A.
    const QImage bgra = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    av::VideoFrame frame;
    frame.width = bgra.width();
    frame.height = bgra.height();
    frame.bytesPerLine = av::VideoFrame::alignedBytesPerLine(frame.width);
    // The cast comes before the multiplication so that the size isn't computed in int.
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(frame.bytesPerLine) * frame.height);
    // Copied row by row because the frame's aligned line length may differ from the image's own.
    for (int row = 0; row < frame.height; ++row)
        std::memcpy(frame.pixels->data() + static_cast<std::size_t>(row) * frame.bytesPerLine, bgra.constScanLine(row),
                    static_cast<std::size_t>(frame.width) * 4);
    return frame;
}

// Needs a frame that has pixels; sharedUpscale checks that first.
QImage imageOf(const av::VideoFrame& frame) {
    const QImage wrapped(frame.pixels->data(), frame.width, frame.height, frame.bytesPerLine,
                         QImage::Format_ARGB32_Premultiplied);
    // The wrapped image only borrows the frame's memory, so a deep copy is needed for the result
    // to outlive the frame.
    return wrapped.copy();
}

// At four times the size the bands are 120 pixels high, so y 40 and y 680 fall one in each, and x
// 300 and x 980 lie on either side of the middle edge at 640. An upside-down picture would swap
// red and blue, a mirrored one dark and light.
const std::array<QPoint, 4> samplePoints{QPoint(640, 40), QPoint(640, 680), QPoint(300, 360), QPoint(980, 360)};

}  // namespace

std::optional<QImage> sharedUpscale(const QImage& picture, int slot, int width, int height) {
    const auto upscaled = Upscaler::shared().upscale(frameOf(picture), ImageOrientation::up, slot, width, height);
    if (!upscaled || !upscaled->pixels) return std::nullopt;
    return imageOf(*upscaled);
}

QImage upscaleTestPicture() {
    // Rectangles count y from the bottom, so the one at y 150 is the top band. The bands come last
    // in order to cover both halves.
    return solidPicture(320, 180, {{RGBA{0.2, 0.2, 0.2, 1}, QRect(0, 0, 320, 180)},
                                   {RGBA{0.8, 0.8, 0.8, 1}, QRect(160, 0, 160, 180)},
                                   {RGBA{0.9, 0.1, 0.1, 1}, QRect(0, 150, 320, 30)},
                                   {RGBA{0.1, 0.1, 0.9, 1}, QRect(0, 0, 320, 30)}});
}

QImage plainUpscale(const QImage& picture) {
    return picture.scaled(picture.width() * 4, picture.height() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool sameWayUpAndColours(const TestBitmap& upscaled, const TestBitmap& plain) {
    for (const QPoint& point : samplePoints)
        if (!sameColourAt(point, upscaled, plain)) return false;
    return true;
}

UpscaleMeasurements measureUpscale(const UpscaleStep& upscale) {
    UpscaleMeasurements m;
    const QImage picture = upscaleTestPicture();
    const auto upscaled = upscale(picture, testSlot, testBitmapWidth, testBitmapHeight);
    // Without a picture the other measurements keep their defaults, and the verdict fails on
    // `picture` alone.
    if (upscaled) {
        m.picture = true;
        m.upscaled = renderTestBitmap(*upscaled, testBitmapWidth, testBitmapHeight);
        m.plain = renderTestBitmap(plainUpscale(picture), testBitmapWidth, testBitmapHeight);
        m.sameWayUpAndColours = sameWayUpAndColours(m.upscaled, m.plain);
        m.edge = edgePixelCount(m.upscaled);
        m.plainEdge = edgePixelCount(m.plain);

        const QImage timing = solidPicture(1920, 1080, {{RGBA{0.5, 0.4, 0.3, 1}, QRect(0, 0, 1920, 1080)}});
        upscale(timing, timingSlot, 3840, 2160);  // makes the scaler and the slot's buffers; not timed
        const auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < timedCalls; ++call) upscale(timing, timingSlot, 3840, 2160);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // 20 calls in 0.25 s give 12.5 ms.
        m.millisecondsPerFrame = elapsed.count() / timedCalls * 1000;
    }
    Upscaler::shared().clearCaches();
    return m;
}

bool upscalePasses(const UpscaleMeasurements& m) {
    // An edge as wide as the plain one still passes: 8 against 8 does, 9 against 8 doesn't.
    return m.picture && m.sameWayUpAndColours && m.plainEdge >= m.edge;
}

std::string upscaleLine(const UpscaleMeasurements& m) {
    using ReportText::of;
    const std::string verdict = upscalePasses(m) ? "UPSCALE OK " : "UPSCALE FAIL ";
    // Stops here because the remaining values were never measured.
    if (!m.picture) return verdict + "no picture";
    return verdict + "sameWayUpAndColours=" + of(m.sameWayUpAndColours) + " edge=" + of(m.edge) + " px (plain " +
           of(m.plainEdge) + ") 1080p\u2192" + "4K=" + ReportText::fixed(m.millisecondsPerFrame, 1) + " ms a frame";
}

void runUpscaleGroupWith(SelfTestRun& run, const UpscaleStep& upscale) {
    if (!Upscaler::isSupported()) {
        run.log("UPSCALE SKIP the upscaler isn't available on this computer");
        // Returns without recording, so a skipped group counts neither as passed nor as failed.
        return;
    }
    const UpscaleMeasurements measured = measureUpscale(upscale);
    run.log(upscaleLine(measured));
    run.record(upscalePasses(measured));
}

void runUpscaleGroup(SelfTestRun& run) { runUpscaleGroupWith(run, sharedUpscale); }

}  // namespace lumivane
