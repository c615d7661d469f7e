#include "agents/tools/MCPGradeTool.h"

#include <QDir>
#include <QString>

#include <algorithm>

#include "agents/MCPToolPieces.h"
#include "agents/tools/MCPProjectTools.h"
#include "model/GradeRecipe.h"
#include "model/ProjectQueries.h"
#include "model/Utf8.h"
#include "platform/color/CubeLUTFiles.h"

namespace lumivane {

namespace {

using Frame = MCPToolFrame;

Clip* firstClip(Project& project, const Uuid& id) {
    return project.clips.editFirst([&](const Clip& c) { return c.id == id; });
}

// A look's text as the step stores it: a built-in name as it is, a readable .cube file by its full
// path ("~" standing for the home folder); none for anything else.
std::optional<std::string> lookName(const std::string& look) {
    if (GradeRecipe::forLook(look)) return look;
    std::string path = look;
    if (path == "~" || path.starts_with("~/")) path = QDir::homePath().toStdString() + path.substr(1);
    if (path.ends_with(".cube") && CubeLUTFiles::shared().cached(path)) return path;
    return std::nullopt;
}

}  // namespace

void MCPGradeTool::removeLook(Project& project, const Uuid& id) {
    Clip* c = firstClip(project, id);
    if (!c) return;
    ColorGrade grade = c->grade.value_or(ColorGrade{});
    grade.look.reset();
    if (grade.isIdentity())
        c->grade.reset();
    else
        c->grade = grade;
}

void MCPGradeTool::applyGradeValues(Project& project, const Uuid& id, std::optional<double> lookIntensity,
                                    std::optional<double> temperature, std::optional<double> tint) {
    Clip* c = firstClip(project, id);
    if (!c) return;
    ColorGrade grade = c->grade.value_or(ColorGrade{});
    if (lookIntensity) grade.lookIntensity = std::clamp(*lookIntensity, 0.0, 1.0);
    if (temperature) grade.temperature = std::clamp(*temperature, -50.0, 50.0);
    if (tint) grade.tint = std::clamp(*tint, -50.0, 50.0);
    c->grade = grade;
}

MCPToolPlan MCPGradeTool::setGrade(MCPToolContext& context) {
    const Project& project = context.project;
    const nlohmann::json& args = context.arguments();
    auto texts = Frame::stringListArgument(args, "clip_ids");
    if (!texts) texts = MCPToolPieces::singleClipList(Frame::argument(args, "clip_id") ? args["clip_id"] : nlohmann::json());
    const std::vector<std::string> idTexts = texts.value_or(std::vector<std::string>{});

    const auto look = Frame::stringArgument(args, "look");
    const auto intensity = Frame::numberArgument("look_intensity", args);
    const auto temperature = Frame::numberArgument("temperature", args);
    const auto tint = Frame::numberArgument("tint", args);
    const std::pair<const char*, MagicGradeKey> knobs[] = {
        {"exposure", MagicGradeKey::exposure}, {"contrast", MagicGradeKey::contrast}, {"saturation", MagicGradeKey::saturation}};

    MCPToolPlan plan;
    std::vector<Uuid> ids;
    for (const std::string& text : idTexts) {
        const auto id = Uuid::parse(text);
        const Clip* c = id ? clip(project, *id) : nullptr;
        if (!c) refuse("No clip with id " + quotedExcerpt(text) + ".");
        if (c->kind == ClipKind::audio) refuse(MCPProjectTools::clipName(*c, project) + " is sound; it has no colour.");
        ids.push_back(c->id);
        if (look) {
            if (QString::fromStdString(*look).toLower() == "none") {
                plan.edits.push_back(MagicEdit::change(c->id, "No look", [id = c->id](Project& p) { removeLook(p, id); }));
            } else if (const auto name = lookName(*look)) {
                plan.edits.push_back(MagicEdit::look(c->id, *name));
            } else {
                refuse("No look called " + quotedExcerpt(*look) + ". list_looks has the built-in ones.");
            }
        }
        for (const auto& [key, knob] : knobs)
            if (const auto value = Frame::numberArgument(key, args)) {
                const auto [low, high] = range(knob);
                plan.edits.push_back(MagicEdit::grade(c->id, knob, std::clamp(*value, low, high)));
            }
        if (intensity || temperature || tint)
            plan.edits.push_back(MagicEdit::change(c->id, "Colour", [id = c->id, intensity, temperature, tint](Project& p) {
                applyGradeValues(p, id, intensity, temperature, tint);
            }));
    }
    if (plan.edits.empty()) refuse("Nothing to change: give clip_ids and at least one setting.");
    plan.answer = MCPProjectTools::clipResultAnswer(std::move(ids));
    return plan;
}

}  // namespace lumivane
