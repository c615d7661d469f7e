#include "settings/ThemePreview.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <utility>

namespace lumivane {

namespace {

// Where the three clips of the miniature lie: (start, width) as fractions of the width.
constexpr std::array<std::pair<double, double>, 3> clipTable{{{0.04, 0.20}, {0.25, 0.28}, {0.54, 0.16}}};

void capsule(QPainter& painter, const QRectF& rect, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(path, color);
}

// A clip: a rounded rectangle (radius 2) filled, with a 1-wide clipStroke outline inside its edge.
void clip(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke) {
    QPainterPath body;
    body.addRoundedRect(rect, 2, 2);
    painter.fillPath(body, fill);
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    painter.strokePath(edge, QPen(stroke, 1));
}

}  // namespace

ThemePreview::ThemePreview(const Palette& palette, QWidget* parent) : QWidget(parent), palette_(palette) {}

void ThemePreview::setThemePalette(const Palette& palette) {
    palette_ = palette;
    update();
}

void ThemePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), palette_);
}

void ThemePreview::paint(QPainter& painter, const QRectF& area, const Palette& palette) {
    const auto c = [](std::uint32_t rgb, double alpha = 1) { return Palette::color(rgb, alpha); };
    const double W = area.width();
    const double H = area.height();
    const double T = 0.11 * H;  // top bar height
    const double M = 0.56 * H;  // top of the timeline
    const auto box = [&](double x, double y, double w, double h) { return QRectF(area.x() + x, area.y() + y, w, h); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(box(0, 0, W, H), c(palette.bg));
    painter.fillRect(box(0, 0, W, T), c(palette.panel));
    capsule(painter, box(0.84 * W, 0.25 * T, 0.12 * W, 0.5 * T), c(palette.text));

    painter.fillRect(box(0, T, 0.22 * W, M - T), c(palette.panel));
    for (int i = 0; i < 3; ++i) {
        QPainterPath thumbnail;
        thumbnail.addRoundedRect(box(0.025 * W, T + 0.06 * H + 0.11 * H * i, 0.08 * W, 0.07 * H), 1.5, 1.5);
        painter.fillPath(thumbnail, c(palette.video));
        capsule(painter, box(0.12 * W, T + 0.085 * H + 0.11 * H * i, 0.08 * W, 2), c(palette.textDim, 0.7));
    }

    painter.fillRect(box(0.29 * W, T + 0.05 * H, 0.42 * W, M - T - 0.12 * H), Qt::black);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c(palette.text));
    painter.drawEllipse(box(0.5 * W - 0.025 * H, M - 0.065 * H, 0.05 * H, 0.05 * H));

    painter.fillRect(box(0.78 * W, T, 0.22 * W, M - T), c(palette.panel));
    for (int i = 0; i < 3; ++i)
        capsule(painter, box(0.81 * W, T + 0.08 * H + 0.09 * H * i, 0.16 * W, 2), c(palette.ink, 0.12));

    painter.fillRect(box(0, M, W, 0.07 * H), c(palette.panel));
    for (int i = 0; i < 3; ++i) painter.fillRect(box(0, M + 0.09 * H + 0.12 * H * i, W, 0.1 * H), c(palette.lane));
    for (const auto& [x0, w0] : clipTable) {
        clip(painter, box(x0 * W, M + 0.09 * H, w0 * W, 0.1 * H), c(palette.video), c(palette.clipStroke));
        clip(painter, box(x0 * W, M + 0.21 * H, w0 * W, 0.1 * H), c(palette.audio), c(palette.clipStroke));
    }
    clip(painter, box(0.04 * W, M + 0.33 * H, 0.66 * W, 0.1 * H), c(palette.audio), c(palette.clipStroke));
    painter.fillRect(box(0.36 * W, M, 1.5, H - M), c(palette.accent));
    painter.restore();
}

}  // namespace lumivane
