#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "CompositorTestSupport.h"
#include "platform/color/GradeCubeCache.h"
#include "render/TimelineCompositor.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Frames composed from fixed scenes, compared with frames of the same scenes written by an earlier
// compositor (tests/render/golden): every way a layer can be drawn, each within one level of what it
// was. LUMIVANE_WRITE_GOLDEN=1 writes the frames anew instead of comparing.
constexpr int outW = 256, outH = 144;

// Smooth ramps in every channel with hard edges here and there (a grid of lines and a disc), opaque or
// with alpha falling towards one corner.
av::VideoFrame scenePicture(int width, int height, int seed, bool translucent) {
    return pictureOf(width, height, [=](int x, int y) {
        const double u = double(x) / width, v = double(y) / height;
        int r = static_cast<int>(40 + 200 * u), g = static_cast<int>(30 + 190 * v), b = (seed * 37 + x + 2 * y) % 256;
        if ((x + seed) % 23 == 0 || (y + seed) % 19 == 0) r = g = b = 250;
        const double dx = x - width * 0.6, dy = y - height * 0.4;
        if (dx * dx + dy * dy < width * height * 0.02) {
            r = 220;
            g = 60;
            b = 30;
        }
        const int a = translucent ? static_cast<int>(255 - 200 * u * v) : 255;
        return std::array<int, 4>{r * a / 255, g * a / 255, b * a / 255, a};
    });
}

QImage titleImage() {
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(255, 255, 255, 90));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 200, 40, 230));
    painter.drawEllipse(QRectF(8, 6, 50, 28));
    painter.setBrush(QColor(20, 40, 220));
    painter.drawRect(QRectF(70.5, 10.25, 40, 18));
    return image;
}

std::shared_ptr<const GradeCube> look(const char* name, double exposure) {
    ColorGrade grade;
    grade.look = name;
    grade.exposure = exposure;
    grade.contrast = 15;
    return GradeCubeCache::shared().cubeData(grade);
}

struct Scene {
    const char* name;
    std::vector<RenderLayer> layers;
    std::map<std::size_t, av::VideoFrame> pictures;
    double t = 5;
    double offsetX = 0, offsetY = 0;
};

std::vector<Scene> scenes() {
    std::vector<Scene> all;
    {
        // The benchmark's frame in small: moved and enlarged with a look, a dissolve over it, a title.
        RenderLayer moved = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
        moved.transform = ClipTransform{1.2, 0.05, -0.03, std::nullopt};
        moved.cube = look("Warm film", 0.3);
        RenderLayer dissolving = plainLayer(RenderLayer::Track{2, ImageOrientation::up});
        dissolving.reveal = TransitionEdge{4, 6, TransitionKind::dissolve};
        all.push_back({"graded-dissolve",
                       {moved, dissolving, plainLayer(RenderLayer::Image{titleImage(), 70, 95, 1})},
                       {{0, scenePicture(outW, outH, 0, false)}, {1, scenePicture(outW, outH, 77, false)}}});
    }
    {
        // A larger translucent picture fitted down over a colour, half faded; a colour with a look.
        RenderLayer fitted = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
        fitted.fadeIn = 10;  // opacity 0.5 at t = 5
        RenderLayer tinted = plainLayer(RenderLayer::Color{{0.2, 0.5, 0.9, 0.6}});
        tinted.cube = look("Teal and orange", 0);
        tinted.transform = ClipTransform{0.3, -0.3, 0.25, std::nullopt};
        all.push_back({"fitted-faded",
                       {plainLayer(RenderLayer::Color{{0.6, 0.1, 0.3, 1}}), fitted, tinted},
                       {{1, scenePicture(401, 299, 5, true)}}});
    }
    {
        // A small log picture enlarged with its log cube and a grade, and a picture turned half round.
        RenderLayer log = plainLayer(RenderLayer::Track{1, ImageOrientation::up});
        log.color = SourceColor::appleLog;
        log.cube = look("Film print", -0.2);
        RenderLayer turned = plainLayer(RenderLayer::Track{2, ImageOrientation::down});
        turned.transform = ClipTransform{0.4, -0.25, -0.2, std::nullopt};
        all.push_back({"log-enlarged",
                       {log, turned},
                       {{0, scenePicture(97, 61, 9, false)}, {1, scenePicture(160, 90, 3, true)}}});
    }
    {
        // Portrait pictures turned a quarter each way, one coming in with a wipe; seen through a moved
        // output window.
        RenderLayer right = plainLayer(RenderLayer::Track{1, ImageOrientation::right});
        RenderLayer left = plainLayer(RenderLayer::Track{2, ImageOrientation::left});
        left.transform = ClipTransform{0.7, 0.1, 0.05, std::nullopt};
        left.reveal = TransitionEdge{4.5, 5.5, TransitionKind::wipe};
        left.cube = look("Cool night", 0.1);
        Scene scene{"turned-wiped",
                    {right, left},
                    {{0, scenePicture(180, 100, 11, false)}, {1, scenePicture(120, 90, 21, true)}}};
        scene.offsetX = 13.5;
        scene.offsetY = -7.25;
        all.push_back(scene);
    }
    {
        // A full-frame picture drawn pixel for pixel, a picture-in-picture fading in, titles at two scales.
        RenderLayer pip = plainLayer(RenderLayer::Track{2, ImageOrientation::up});
        pip.transform = ClipTransform{0.45, 0.22, -0.2, std::nullopt};
        pip.fadeIn = 6;
        all.push_back({"picture-in-picture",
                       {plainLayer(RenderLayer::Track{1, ImageOrientation::up}), pip,
                        plainLayer(RenderLayer::Image{titleImage(), 10, 8, 1}),
                        plainLayer(RenderLayer::Image{titleImage(), 150.5, 100.25, 0.75})},
                       {{0, scenePicture(outW, outH, 2, false)}, {1, scenePicture(320, 180, 8, false)}}});
    }
    return all;
}

QImage imageOf(const av::VideoFrame& frame) {
    return QImage(frame.pixels->data(), frame.width, frame.height, frame.bytesPerLine, QImage::Format_RGB32).copy();
}

TEST(CompositorGolden, EveryLayerPathStaysWithinOneLevelOfItsGoldenFrame) {
    const std::filesystem::path folder = LUMIVANE_GOLDEN_DIR;
    const bool write = std::getenv("LUMIVANE_WRITE_GOLDEN") != nullptr;
    for (const Scene& scene : scenes()) {
        std::vector<std::int32_t> tracks;
        const auto in = instructionOf(scene.layers, outW, outH, tracks, false, {}, scene.offsetX, scene.offsetY);
        const QImage frame = imageOf(TimelineCompositor::composeScrubFrame(in, scene.pictures, scene.t, outW, outH));
        const QString file = QString::fromStdString((folder / (std::string(scene.name) + ".png")).string());
        if (write) {
            ASSERT_TRUE(frame.save(file)) << file.toStdString();
            continue;
        }
        const QImage golden = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(golden.size(), frame.size()) << scene.name;
        int worst = 0, differing = 0;
        for (int y = 0; y < outH; ++y)
            for (int x = 0; x < outW; ++x) {
                const QRgb a = frame.pixel(x, y), b = golden.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                differing += d > 0;
            }
        EXPECT_LE(worst, 1) << scene.name << ": " << differing << " pixels differ";
    }
}

}  // namespace
}  // namespace lumivane
