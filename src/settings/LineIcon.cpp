#include "settings/LineIcon.h"

#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <initializer_list>

namespace lumivane {

namespace {

void polyline(QPainterPath& path, std::initializer_list<QPointF> points) {
    auto point = points.begin();
    path.moveTo(*point);
    for (++point; point != points.end(); ++point) path.lineTo(*point);
}

void eye(QPainterPath& path) {
    path.moveTo(1.5, 8);
    path.quadTo(8, 1, 14.5, 8);
    path.quadTo(8, 15, 1.5, 8);
    path.addEllipse(QRectF(6, 6, 4, 4));
}

// The icon on the 16-unit grid.
QPainterPath gridPath(std::string_view name) {
    QPainterPath p;
    if (name == "cursorarrow") {
        p.addPolygon(QPolygonF({{3, 2}, {13, 8.2}, {8.6, 9.1}, {11.1, 13.5}, {9.5, 14.4}, {7, 10}, {3.6, 12}}));
        p.closeSubpath();
    } else if (name == "scissors") {
        p.addEllipse(QRectF(1.7, 9.7, 4.6, 4.6));
        p.addEllipse(QRectF(9.7, 9.7, 4.6, 4.6));
        polyline(p, {{5.6, 10.4}, {13, 2}});
        polyline(p, {{10.4, 10.4}, {3, 2}});
    } else if (name == "square.and.arrow.down") {
        polyline(p, {{8, 1.5}, {8, 10}});
        polyline(p, {{5, 7}, {8, 10}, {11, 7}});
        p.moveTo(3, 9.5);
        p.lineTo(3, 12.5);
        p.quadTo(3, 14, 4.5, 14);
        p.lineTo(11.5, 14);
        p.quadTo(13, 14, 13, 12.5);
        p.lineTo(13, 9.5);
    } else if (name == "eye") {
        eye(p);
    } else if (name == "eye.slash") {
        eye(p);
        polyline(p, {{2.5, 13.5}, {13.5, 2.5}});
    } else if (name == "lock") {
        p.addRoundedRect(QRectF(3, 7, 10, 7.5), 1.5, 1.5);
        p.moveTo(5.2, 7);
        p.lineTo(5.2, 5);
        p.arcTo(QRectF(8 - 2.8, 5 - 2.8, 5.6, 5.6), 180, -180);  // over the top, left end to right end
        p.lineTo(10.8, 7);
    } else if (name == "repeat") {
        p.moveTo(2, 7);
        p.lineTo(2, 6);
        p.quadTo(2, 3.5, 4.5, 3.5);
        p.lineTo(13, 3.5);
        polyline(p, {{11, 1.5}, {13, 3.5}, {11, 5.5}});
        p.moveTo(14, 9);
        p.lineTo(14, 10);
        p.quadTo(14, 12.5, 11.5, 12.5);
        p.lineTo(3, 12.5);
        polyline(p, {{5, 14.5}, {3, 12.5}, {5, 10.5}});
    } else if (name == "arrow.left.and.right") {
        polyline(p, {{1.5, 8}, {14.5, 8}});
        polyline(p, {{4.5, 5}, {1.5, 8}, {4.5, 11}});
        polyline(p, {{11.5, 5}, {14.5, 8}, {11.5, 11}});
    } else if (name == "arrow.up.left.and.arrow.down.right") {
        polyline(p, {{2, 6}, {2, 2}, {6, 2}});
        polyline(p, {{2, 2}, {6.5, 6.5}});
        polyline(p, {{14, 10}, {14, 14}, {10, 14}});
        polyline(p, {{14, 14}, {9.5, 9.5}});
    } else if (name == "arrow.down.right.and.arrow.up.left") {
        polyline(p, {{6.5, 2.5}, {6.5, 6.5}, {2.5, 6.5}});
        polyline(p, {{2, 2}, {6.5, 6.5}});
        polyline(p, {{9.5, 13.5}, {9.5, 9.5}, {13.5, 9.5}});
        polyline(p, {{14, 14}, {9.5, 9.5}});
    } else if (name == "trash") {
        polyline(p, {{2.5, 4.5}, {13.5, 4.5}});
        polyline(p, {{6, 4.5}, {6, 3}, {10, 3}, {10, 4.5}});
        polyline(p, {{4, 4.5}, {4.7, 13.5}, {11.3, 13.5}, {12, 4.5}});
    }
    return p;
}

}  // namespace

bool LineIcon::contains(std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

QPainterPath LineIcon::path(std::string_view name, const QRectF& rect) {
    QTransform toRect;
    toRect.translate(rect.x(), rect.y());
    toRect.scale(rect.width() / 16, rect.height() / 16);
    return toRect.map(gridPath(name));
}

}  // namespace lumivane
