/*
 * Edits the project's caption style through two sliders and three colour rows. The constructor
 * wires the controls to write through setCaptionStyle(), and refresh() carries the project's
 * values back into them, so the rows are no source of truth. The table colorRows drives both: it
 * ties a row's icon and label to the CaptionStyle members that the row reads and writes.
 */
#include "inspector/CaptionStyleSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

#include "editor/EditorModel.h"
#include "inspector/CaptionEye.h"
#include "inspector/ColorField.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/ParamRow.h"
#include "inspector/RowIconView.h"
#include "inspector/TextLabel.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

struct ColorRowSpec {
    const char* symbol;
    const char* label;
    RGBA CaptionStyle::*color;
    bool CaptionStyle::*flag;  // null: always on, no eye
};
// The order is the row number that colorField() and eye() take, and the count must match rows_ and
// the loops to 3.
const ColorRowSpec colorRows[] = {
    {"textformat", "Text", &CaptionStyle::textColor, nullptr},
    {"highlighter", "Word highlight", &CaptionStyle::highlightColor, &CaptionStyle::highlight},
    {"a.square", "Outline", &CaptionStyle::outlineColor, &CaptionStyle::outline},
};

}  // namespace

CaptionStyleSection::CaptionStyleSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Called with true, nothing happens; with false, the live edit that onChange has been feeding
    // is closed.
    const auto endOnly = [this](bool editing) {
        if (!editing) model_.endLiveEdit();
    };
    size_ = new ParamRow(RowIcon::named("textformat.size"), "Size", this);
    size_->setRange(28, 140);
    size_->setFormat(ParamRow::wholeText);
    size_->onEditing = endOnly;
    size_->onCancel = [this] { model_.cancelLiveEdit(); };
    size_->onChange = [this](double x) {
        const double size = std::round(x);
        model_.setCaptionStyle(true, false, [&](CaptionStyle& s) { s.size = size; });
    };
    position_ = new ParamRow(RowIcon::named("arrow.up.and.down"), "Position", this);
    position_->setRange(10, 95);
    position_->setFormat([](double v) { return ParamRow::wholeText(v) + "%"; });
    position_->onEditing = endOnly;
    position_->onCancel = [this] { model_.cancelLiveEdit(); };
    position_->onChange = [this](double x) {
        // The slider runs in percent and the style holds a fraction in thousandths: 33.34 becomes
        // 333.4, rounds to 333 and is stored as 0.333, which refresh() hands back as 33.3.
        const double y = std::round(x / 100 * 1000) / 1000;
        model_.setCaptionStyle(true, false, [&](CaptionStyle& s) { s.y = y; });
    };
    column->addWidget(size_);
    column->addWidget(position_);

    for (int i = 0; i < 3; ++i) {
        const ColorRowSpec& spec = colorRows[i];
        ColorRow& row = rows_[i];
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        row.icon = new RowIconView(RowIcon::named(spec.symbol), this);
        row.icon->setFixedSize(18, 28);
        row.label = new TextLabel(spec.label, interfaceFont(11.5), [] { return Palette::textColor(); }, this);
        line->addWidget(row.icon, 0, Qt::AlignVCenter);
        line->addWidget(row.label, 0, Qt::AlignVCenter);
        line->addStretch(1);
        if (const auto flag = spec.flag) {
            // The eye starts on and the colour field below with a default RGBA; both are
            // placeholders until refresh() runs. The flag is read inside the change itself, so a
            // click inverts the style's current value, not what the eye shows.
            row.eye = new CaptionEye(true, [this, flag] {
                model_.setCaptionStyle(false, false, [&](CaptionStyle& s) { s.*flag = !(s.*flag); });
            }, this);
            line->addWidget(row.eye, 0, Qt::AlignVCenter);
        }
        const auto field = spec.color;
        row.color = new ColorField(RGBA{}, [this, field](RGBA c) {
            // Unlike the sliders, a colour pick has no end signal to pass on, so the second
            // argument is true here and no endLiveEdit() follows.
            model_.setCaptionStyle(true, true, [&](CaptionStyle& s) { s.*field = c; });
        }, this);
        row.color->setFixedWidth(44);
        row.color->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        line->addWidget(row.color, 0, Qt::AlignVCenter);
        column->addLayout(line);
    }

    listening_ = new TextLabel(QString::fromUtf8("Listening for what's said in the captioned clips\u2026"),
                               interfaceFont(10.5), [] { return Palette::textFaintColor(); }, this);
    listening_->setWordWrap(true);
    column->addWidget(listening_);
}

void CaptionStyleSection::refresh(const InspectorPlan&, InspectorSection& frame) {
    frame.setMarked(false);
    frame.setAction(std::nullopt);
    const Project& project = model_.project();
    // Without a caption track the controls show a default CaptionStyle.
    const CaptionStyle style = project.captions ? project.captions->style : CaptionStyle{};
    size_->setValue(style.size);
    position_->setValue(style.y * 100);
    for (int i = 0; i < 3; ++i) {
        const ColorRowSpec& spec = colorRows[i];
        ColorRow& row = rows_[i];
        // A row without a flag counts as on; the null test must come first, as a null member
        // pointer can't be applied.
        const bool on = !spec.flag || style.*spec.flag;
        if (row.eye) row.eye->setOn(on);
        row.color->setColor(style.*spec.color);
        row.color->setDimmed(!on);
        row.icon->setColor(on ? [] { return Palette::textDimColor(); } : [] { return Palette::textFaintColor(); });
        row.label->setColor(on ? [] { return Palette::textColor(); } : [] { return Palette::textFaintColor(); });
    }
    listening_->setVisible(model_.captionsTranscribing());
}

}  // namespace lumivane
