/*
 * Edits the colour grade of the selected picture clips through three wheels, five sliders, a look
 * menu and an intensity slider. Each control wraps its change in a small function on ColorGrade,
 * and live or commit runs it over the clips in ids_. Live changes stay open until endLiveEdit or
 * cancelLiveEdit, while menu picks and Reset commit at once. refresh rebuilds ids_ and loads the
 * controls from the first clip, so it has to run whenever the selection or the project changes.
 */
#include "inspector/GradeSection.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "inspector/ColorWheel.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/LabelledRow.h"
#include "inspector/MenuField.h"
#include "inspector/ParamRow.h"
#include "model/GradeChange.h"
#include "model/GradeRecipe.h"
#include "platform/color/CubeLUTFiles.h"

namespace lumivane {

namespace {

// The grade fields the five rows edit, in row order.
struct RowSpec {
    const char* symbol;
    const char* label;
    double lower, upper;
    // A pointer to member lets one loop build all the rows and one lambda write whichever field
    // its row stands for.
    double ColorGrade::*field;
    bool hundredths;  // else whole numbers
};
// The order is fixed by the header: exposureRow returns rows_[0] and tintRow rows_[4]. The loops
// over five rows also rely on this length.
constexpr RowSpec rowSpecs[] = {
    {"sun.max", "Exposure", -2, 2, &ColorGrade::exposure, true},
    {"circle.lefthalf.filled", "Contrast", -50, 50, &ColorGrade::contrast, false},
    {"drop", "Saturate", -100, 100, &ColorGrade::saturation, false},
    {"thermometer.medium", "Temp", -50, 50, &ColorGrade::temperature, false},
    {"eyedropper", "Tint", -50, 50, &ColorGrade::tint, false},
};
// Must stay in the order of the titles in the constructor, or a wheel would edit another tonal
// range than its caption says.
constexpr WheelPoint ColorGrade::*wheelFields[] = {&ColorGrade::shadows, &ColorGrade::midtones, &ColorGrade::highlights};

}  // namespace

GradeSection::GradeSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* wheelRow = new QHBoxLayout;
    wheelRow->setContentsMargins(0, 4, 0, 4);
    wheelRow->setSpacing(0);
    const char* titles[] = {"Shadows", "Midtones", "Highlights"};
    for (int i = 0; i < 3; ++i) {
        auto* wheel = new ColorWheel(titles[i], this);
        const auto field = wheelFields[i];
        wheel->onChange = [this, field](WheelPoint point) { live([&](ColorGrade& g) { g.*field = point; }); };
        wheel->onEnd = [this] { model_.endLiveEdit(); };
        wheel->onCancel = [this] { model_.cancelLiveEdit(); };
        wheels_[i] = wheel;
        wheelRow->addWidget(wheel, 1, Qt::AlignTop);
    }
    column->addLayout(wheelRow);

    // Only the end of an edit reaches the model; its start needs no call here.
    const auto endOnly = [this](bool editing) {
        if (!editing) model_.endLiveEdit();
    };
    for (int i = 0; i < 5; ++i) {
        const RowSpec& spec = rowSpecs[i];
        auto* row = new ParamRow(RowIcon::named(spec.symbol), spec.label, this);
        row->setRange(spec.lower, spec.upper);
        // Adding 0.0 turns negative zero into plain zero, so a neutral value reads "+0.00" and not
        // "-0.00".
        if (spec.hundredths) row->setFormat([](double v) { return QString::asprintf("%+.2f", v + 0.0); });
        else row->setFormat(ParamRow::wholeText);
        row->onEditing = endOnly;
        row->onCancel = [this] { model_.cancelLiveEdit(); };
        const auto field = spec.field;
        const bool hundredths = spec.hundredths;
        row->onChange = [this, field, hundredths](double x) {
            // Values are rounded before they are stored: 0.456 becomes 0.46 for Exposure, and 12.6
            // becomes 13 for the others. A small negative such as -0.3 rounds to negative zero,
            // which the added 0.0 below clears.
            const double stored = hundredths ? std::round(x * 100) / 100 : std::round(x);
            live([&](ColorGrade& g) { g.*field = stored + 0.0; });
        };
        rows_[i] = row;
        column->addWidget(row);
    }

    look_ = new MenuField("None", 26);
    look_->setToolTip("Look");
    QMenu* menu = look_->itemsMenu();
    menu->addAction("None", this, [this] { commit([](ColorGrade& g) { g.look.reset(); }); });
    menu->addSeparator();
    for (const BuiltInLook& builtIn : builtInLooks()) {
        // The action keeps its own copy of the name, which it needs long after this loop has
        // ended.
        const std::string name(builtIn.name);
        menu->addAction(QString::fromStdString(name), this, [this, name] { commit([&](ColorGrade& g) { g.look = name; }); });
    }
    menu->addSeparator();
    menu->addAction(QString::fromUtf8("Load .cube\u2026"), this, [this] {
        // A cancelled panel and an unreadable file both give no path, so neither makes an undo
        // step.
        if (const auto path = chooseCubeFile()) commit([&](ColorGrade& g) { g.look = *path; });
    });
    column->addWidget(new LabelledRow(RowIcon::named("camera.filters"), "Look", look_, this));

    intensity_ = new ParamRow(RowIcon::named("circle.dotted"), "Intensity", this);
    intensity_->setRange(0, 100);
    intensity_->setFormat([](double v) { return ParamRow::wholeText(v) + "%"; });
    intensity_->onEditing = endOnly;
    intensity_->onCancel = [this] { model_.cancelLiveEdit(); };
    intensity_->onChange = [this](double x) {
        // The slider shows percent and the grade stores a fraction: 73.4 is rounded to 73 and
        // stored as 0.73. refresh multiplies by 100 to get back.
        const double stored = std::round(x) / 100;
        live([&](ColorGrade& g) { g.lookIntensity = stored; });
    };
    column->addWidget(intensity_);
}

QString GradeSection::lookLabel(const std::optional<std::string>& look) {
    if (!look) return "None";
    // A look is either a built-in name or a file path in the same string. Names known to
    // GradeRecipe are shown as they are; anything else is cut to its file stem, so
    // "/luts/Warm.cube" reads "Warm".
    if (GradeRecipe::forLook(*look)) return QString::fromStdString(*look);
    return QString::fromStdString(std::filesystem::path(*look).stem().string());
}

std::optional<std::string> GradeSection::chooseCubeFile() {
    const auto chosen = model_.dialogs().runCubePanel();
    // Cancelling is not an error, so it returns before the import error can be set.
    if (!chosen) return std::nullopt;
    const std::string path = chosen->string();
    if (CubeLUTFiles::shared().cached(path)) return path;
    model_.setImportError("\u201C" + chosen->filename().string() + "\u201D isn't a 3D .cube LUT this app can read.");
    return std::nullopt;
}

void GradeSection::live(const std::function<void(ColorGrade&)>& change) {
    // The copy fixes which clips this edit reaches, even if refresh rebuilds ids_ before the edit
    // is done. The same holds in commit.
    const UuidSet ids = ids_;
    model_.liveEdit(false, [&](Project& p) { applyGradeChange(p, ids, change); });
}

void GradeSection::commit(const std::function<void(ColorGrade&)>& change) {
    const UuidSet ids = ids_;
    model_.commit([&](Project& p) { applyGradeChange(p, ids, change); });
}

void GradeSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    ids_.clear();
    for (const Clip& c : plan.visualClips) ids_.insert(c.id);
    // No clips, or a first clip without a grade, both show the neutral grade. With several clips
    // the others may differ from what is shown.
    const ColorGrade shown = plan.visualClips.empty() ? ColorGrade{} : plan.visualClips.front().grade.value_or(ColorGrade{});
    for (int i = 0; i < 3; ++i) wheels_[i]->setPoint(shown.*wheelFields[i]);
    for (int i = 0; i < 5; ++i) rows_[i]->setValue(shown.*rowSpecs[i].field);
    look_->setLabel(lookLabel(shown.look));
    // A hidden intensity row still gets its value, so it is right as soon as a look is picked.
    intensity_->setVisible(shown.look.has_value());
    intensity_->setValue(shown.lookIntensity * 100);
    const bool graded = !shown.isIdentity();
    frame.setMarked(graded);
    // The action is set or cleared at every refresh, so Reset disappears once the shown grade is
    // neutral again.
    if (graded) frame.setAction(InspectorSection::Action{"Reset", [this] { commit([](ColorGrade& g) { g = ColorGrade{}; }); }});
    else frame.setAction(std::nullopt);
}

}  // namespace lumivane
