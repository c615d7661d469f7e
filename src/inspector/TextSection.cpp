/*
 * Edits a clip's text style: words, font, bold, colour and size. User changes go through edit,
 * which finds the clip by its stored id inside a live edit, and refresh carries the model's style
 * back into the controls. The showing_ flag separates the two directions for the words, so text
 * set by refresh is not taken for typing.
 */
#include "inspector/TextSection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

#include "editor/EditorModel.h"
#include "inspector/Chip.h"
#include "inspector/ColorField.h"
#include "inspector/FontPicker.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/ParamRow.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// A multi-line text editor on a rounded field-colour box, its own background hidden.
class WordsEdit : public QPlainTextEdit {
public:
    explicit WordsEdit(QWidget* parent) : QPlainTextEdit(parent) {
        setFrameShape(QFrame::NoFrame);
        setFont(interfaceFont(11.5));
        setFixedHeight(68);
        setViewportMargins(0, 0, 0, 0);
        document()->setDocumentMargin(6);
        // Both backgrounds are off so that the rounded box painted below stays visible around its
        // corners.
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setTabChangesFocus(true);
        setToolTip("The title's words");
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The enclosing braces end this painter before the base class opens its own on the
            // same viewport; two painters may not be active on one widget at once.
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            box.addRoundedRect(QRectF(viewport()->rect()), 8, 8);
            painter.fillPath(box, Palette::fieldColor());
        }
        QPalette colours = palette();
        colours.setColor(QPalette::Text, Palette::textColor());
        colours.setColor(QPalette::Base, Qt::transparent);
        // Setting a palette triggers another repaint, so it is done only when the theme's colours
        // differ; otherwise every paint would request the next.
        if (colours != palette()) setPalette(colours);
        QPlainTextEdit::paintEvent(event);
    }
};

}  // namespace

TextSection::TextSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    words_ = new WordsEdit(this);
    connect(words_, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        const std::string text = words_->toPlainText().toStdString();
        edit([&](TextStyle& t) { t.string = text; });
    });
    column->addWidget(words_);

    font_ = new FontPicker(QString(), [this](const QString& family) {
        const std::string name = family.toStdString();
        edit([&](TextStyle& t) { t.fontName = name; });
    }, this);
    column->addWidget(font_);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Flips the value in the clip rather than the chip's own state; refresh then sets the chip
    // from the model.
    bold_ = new Chip("Bold", false, [this] { edit([](TextStyle& t) { t.bold = !t.bold; }); }, this);
    bold_->setToolTip("Bold");
    color_ = new ColorField(RGBA{}, [this](RGBA c) { edit([&](TextStyle& t) { t.color = c; }); }, this);
    row->addWidget(bold_, 0, Qt::AlignVCenter);
    row->addWidget(color_, 1, Qt::AlignVCenter);
    column->addLayout(row);

    size_ = new ParamRow(RowIcon::named("textformat.size"), "Size", this);
    size_->setRange(12, 600);
    size_->setLogarithmic(true);
    size_->setFormat(ParamRow::wholeText);
    size_->onEditing = [this](bool editing) {
        if (!editing) model_.endLiveEdit();
    };
    size_->onChange = [this](double v) {
        // Sizes are stored as whole numbers, so 47.6 from the slider becomes 48.
        const double size = std::round(v);
        edit([&](TextStyle& t) { t.size = size; });
    };
    size_->onCancel = [this] { model_.cancelLiveEdit(); };
    column->addWidget(size_);
}

// Does nothing before the first clip arrives. The lambdas hold references to this call's locals,
// including change, so they must not be kept beyond it.
void TextSection::edit(const std::function<void(TextStyle&)>& change) {
    if (!clip_) return;
    const Uuid id = *clip_;
    model_.liveEdit(true, [&](Project& p) {
        p.clips.editWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) { change(c.text); });
    });
}

void TextSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    frame.setMarked(false);
    frame.setAction(std::nullopt);
    if (!plan.primaryClip) return;
    clip_ = plan.primaryClip->id;
    const TextStyle& style = plan.primaryClip->text;
    // setPlainText emits textChanged, which would otherwise send the model's own text back as an
    // edit.
    showing_ = true;
    // A focused editor is left alone, and equal text is not set again, because setPlainText resets
    // the cursor and the undo history.
    if (!words_->hasFocus() && words_->toPlainText().toStdString() != style.string)
        words_->setPlainText(QString::fromStdString(style.string));
    showing_ = false;
    font_->setSelection(QString::fromStdString(style.fontName));
    bold_->setActive(style.bold);
    color_->setColor(style.color);
    size_->setValue(style.size);
    shown_ = style;
}

}  // namespace lumivane
