#include "agents/tools/MCPTransformTools.h"

#include <QString>

#include <algorithm>
#include <tuple>

#include "agents/MCPToolPieces.h"
#include "agents/tools/MCPProjectTools.h"
#include "render/FontFamilies.h"
#include "editor/GraphemeStops.h"
#include "model/Utf8.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

Clip* firstClip(Project& project, const Uuid& id) {
    return project.clips.editFirst([&](const Clip& c) { return c.id == id; });
}

std::string trimmedBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void MCPTransformTools::applyTransform(Project& project, const Uuid& id, const ClipTransform& transform) {
    Clip* c = firstClip(project, id);
    if (!c) return;
    const bool identity = transform.scale == 1 && transform.x == 0 && transform.y == 0 && !transform.zoom;
    if (identity)
        c->transform.reset();
    else
        c->transform = transform;
}

void MCPTransformTools::applyTitleStyle(Project& project, const Uuid& id, const TitleStyle& style) {
    Clip* c = firstClip(project, id);
    if (!c) return;
    TextStyle& text = c->text;
    if (style.font) text.fontName = *style.font;
    if (style.color) text.color = *style.color;
    if (style.size) text.size = *style.size;
    if (style.bold) text.bold = *style.bold;
    if (style.x) text.x = *style.x;
    if (style.y) text.y = *style.y;
}

std::optional<std::string> MCPTransformTools::installedFontFamily(const std::string& name) {
    std::vector<std::string> families;
    for (const QString& family : installedFontFamilies()) families.push_back(family.toStdString());
    return MCPToolPieces::fontFamilyNamed(families, name);
}

MCPToolPlan MCPTransformTools::setTransform(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const Clip clip = Frame::clipArgument(args, context.project);
    if (clip.kind == ClipKind::text) refuse("Titles are placed with set_title_style.");
    if (clip.kind == ClipKind::audio) refuse("Sound has no picture to move.");

    ClipTransform t = Frame::boolArgument(args, "reset") == true || !clip.transform ? ClipTransform{} : *clip.transform;
    const auto scale = Frame::numberArgument("scale", args);
    if (scale) t.scale = std::clamp(*scale, 0.05, 10.0);
    if (const auto x = Frame::numberArgument("x", args)) t.x = std::clamp(*x, -2.0, 2.0);
    if (const auto y = Frame::numberArgument("y", args)) t.y = std::clamp(*y, -2.0, 2.0);
    const auto smooth = Frame::boolArgument(args, "zoom_smooth");

    if (const auto zoom = Frame::stringArgument(args, "zoom")) {
        std::optional<ZoomMove::Mode> mode;
        if (*zoom == "in") mode = ZoomMove::Mode::zoomIn;
        else if (*zoom == "in_out") mode = ZoomMove::Mode::inOut;
        else if (*zoom == "out") mode = ZoomMove::Mode::zoomOut;
        else if (*zoom != "off") refuse("zoom is in, in_out, out or off.");
        if (!mode) {
            t.zoom.reset();
        } else {
            const double d = clip.duration;
            if (!scale && t.scale <= 1.01) t.scale = 2;
            const ZoomMove m = ZoomMove::make(*mode, d);
            double length = m.p2 - m.p1 > 0 ? m.p2 - m.p1 : m.p4 - m.p3;
            if (const auto seconds = Frame::timeArgument(args, "zoom_seconds"))
                length = std::min(std::max(*seconds, 0.05), *mode == ZoomMove::Mode::inOut ? d / 2 : d);
            const auto from = Frame::timeArgument(args, "zoom_start");
            ZoomMove move{*mode, 0, 0, 0, 0, smooth.value_or(true)};
            switch (*mode) {
                case ZoomMove::Mode::zoomIn:
                    move.p1 = from.value_or(0);
                    move.p2 = move.p1 + length;
                    move.p3 = move.p4 = d;
                    break;
                case ZoomMove::Mode::inOut:
                    move.p1 = from.value_or(0);
                    move.p2 = move.p1 + length;
                    move.p3 = std::max(move.p2, d - length);
                    move.p4 = d;
                    break;
                case ZoomMove::Mode::zoomOut:
                    move.p3 = from.value_or(d - length);
                    move.p4 = move.p3 + length;
                    break;
            }
            move.clamp(d);
            t.zoom = move;
        }
    } else if (smooth && t.zoom) {
        t.zoom->smooth = *smooth;
    }

    const auto focus = [&](const char* key) -> std::optional<double> {
        const auto f = Frame::numberArgument(key, args);
        if (!f) return std::nullopt;
        return std::clamp(-t.scale * (std::clamp(*f, 0.0, 1.0) - 0.5), -2.0, 2.0);
    };
    if (const auto x = focus("focus_x")) t.x = *x;
    if (const auto y = focus("focus_y")) t.y = *y;
    if (t.isEnlarged()) std::tie(t.x, t.y) = t.clampedOffset();

    MCPToolPlan plan;
    plan.edits.push_back(MagicEdit::change(clip.id, "Transform", [id = clip.id, t](Project& p) { applyTransform(p, id, t); }));
    plan.answer = MCPProjectTools::clipResultAnswer({clip.id});
    return plan;
}

MCPToolPlan MCPTransformTools::setTitleStyle(MCPToolContext& context) {
    const nlohmann::json& args = context.arguments();
    const Clip clip = Frame::clipArgument(args, context.project);
    if (clip.kind != ClipKind::text) refuse("That clip isn't a title.");

    TitleStyle style;
    if (const auto font = Frame::stringArgument(args, "font")) {
        const std::string name = trimmedBlanks(*font);
        if (name.empty() || QString::fromStdString(name).toLower() == "system") {
            style.font = "";
        } else {
            style.font = installedFontFamily(name);
            if (!style.font)
                refuse(quotedExcerpt(name) + " isn't installed on this computer. Try System, DejaVu Sans, DejaVu Serif or DejaVu Sans Mono.");
        }
    }
    style.color = Frame::colorArgument(Frame::argument(args, "color"));
    const auto text = Frame::stringArgument(args, "text");
    if (const auto size = Frame::numberArgument("size", args)) style.size = std::clamp(*size, 12.0, 600.0);
    style.bold = Frame::boolArgument(args, "bold");
    if (const auto x = Frame::numberArgument("x", args)) style.x = std::clamp(*x, 0.0, 1.0);
    if (const auto y = Frame::numberArgument("y", args)) style.y = std::clamp(*y, 0.0, 1.0);
    if (!style.font && !style.color && !text && !style.size && !style.bold && !style.x && !style.y)
        refuse("Give at least one of text, font, size, bold, color, x, y.");

    MCPToolPlan plan;
    if (text) plan.edits.push_back(MagicEdit::type(clip.id, *text, graphemeStops));
    plan.edits.push_back(
        MagicEdit::change(clip.id, "Title style", [id = clip.id, style](Project& p) { applyTitleStyle(p, id, style); }));
    plan.answer = MCPProjectTools::clipResultAnswer({clip.id});
    return plan;
}

}  // namespace lumivane
