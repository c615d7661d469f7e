/*
 * Finds faces by shrinking the picture, turning it grey and running the calling thread's own
 * cascade over it. threadCascade() loads that cascade on the thread's first call. An empty list
 * means no face was found, while nullopt means that the picture couldn't be examined.
 */
#include "platform/vision/FaceDetector.h"

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <memory>

namespace lumivane::FaceDetector {

namespace {

constexpr const char* cascadeFile = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_default.xml";
constexpr int largestSide = 320;

cv::CascadeClassifier* threadCascade() {
    // Faces are looked for on small pictures, in the background: OpenCV's own pool of a thread per core,
    // kept until the process ends, would buy nothing. Its work runs on the calling thread instead.
    static const bool sequential = [] {
        cv::setNumThreads(0);
        return true;
    }();
    (void)sequential;
    thread_local std::unique_ptr<cv::CascadeClassifier> cascade;
    // A failed load isn't tried again on this thread; later calls return null at once.
    thread_local bool tried = false;
    if (!tried) {
        tried = true;
        auto loaded = std::make_unique<cv::CascadeClassifier>();
        try {
            if (loaded->load(cascadeFile)) cascade = std::move(loaded);
        } catch (const cv::Exception&) {
        }
    }
    return cascade.get();
}

}  // namespace

std::optional<std::vector<QRectF>> detect(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    cv::CascadeClassifier* cascade = threadCascade();
    if (!cascade) return std::nullopt;
    QImage grey = image;
    if (grey.width() > largestSide || grey.height() > largestSide)
        grey = grey.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    grey = grey.convertToFormat(QImage::Format_Grayscale8);
    // Borrows grey's pixels, so grey must outlive mat. The row length is passed because QImage
    // pads rows to four bytes: 318 pixels take 320.
    const cv::Mat mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar*>(grey.constBits()),
                      static_cast<std::size_t>(grey.bytesPerLine()));
    std::vector<cv::Rect> found;
    try {
        // A 1920 by 1080 picture is shrunk six times, so faces under about 120 of its pixels are
        // missed.
        cascade->detectMultiScale(mat, found, 1.1, 3, 0, cv::Size(20, 20));
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    std::vector<QRectF> boxes;
    // Divided by the shrunk size: x = 80 of 320 gives 0.25, whatever the original width.
    const double w = grey.width(), h = grey.height();
    for (const cv::Rect& r : found) boxes.emplace_back(r.x / w, r.y / h, r.width / w, r.height / h);
    return boxes;
}

}  // namespace lumivane::FaceDetector
