/*
 * Builds the modal export dialog: a form of rows on the left, a playing preview on the right, and
 * the rules that turn a project and its export settings into labels, sizes and estimates. The
 * first show runs prepare(), which fills name, folder and range and loads the preview. A menu
 * choice edits a copy of settings_ and hands it to setSettings(), and refresh() then redraws
 * labels, rows, badge and summary from the model and that state. startExport() checks the input,
 * asks before replacing a file, queues a snapshot of the project and leaves through close(), as
 * cancelling does.
 */
#include "app/export/ExportSheet.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/export/FolderButton.h"
#include "app/export/PreviewPlayer.h"
#include "app/export/PreviewPlayerBox.h"
#include "app/export/SheetField.h"
#include "app/export/SheetMenu.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorModel.h"
#include "editor/MissingMedia.h"
#include "export/ExportQueue.h"
#include "model/FrameSettings.h"
#include "model/ProjectQueries.h"
#include "model/TimeText.h"
#include "render/Upscaler.h"
#include "settings/AppTheme.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/ThemeStore.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

// Separators with their spaces built in, so callers join texts around them without adding blanks.
const QString times = QStringLiteral(" \u00D7 ");
const QString dot = QStringLiteral(" \u00B7 ");
// Shared by the missing-media line and the failure line, both set up in the constructor.
const QColor refusalColor(0xFF, 0x7A, 0x6B);

// Whole, halves away from zero.
double roundAway(double x) { return std::round(x); }

// The casts cut fractions instead of rounding, so 1706.67 would read 1706; resolutionOptions
// rounds its step sizes to even numbers before it calls this.
QString sizeText(double width, double height) {
    return QString::number(static_cast<long long>(width)) + times + QString::number(static_cast<long long>(height));
}

struct Loudness {
    QString label;
    // Empty means no loudness target: the mix keeps its level.
    std::optional<double> lufs;
};

const std::vector<Loudness>& loudnessChoices() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The labels use the minus sign U+2212, and audioLabel swaps in the same
    // character so that menu and closed row look alike.
    static const std::vector<Loudness> choices{
        {QStringLiteral("As mixed"), std::nullopt},
        {QStringLiteral("\u221214 LUFS \u00B7 web, YouTube"), -14},
        {QStringLiteral("\u221216 LUFS \u00B7 podcasts"), -16},
        {QStringLiteral("\u221223 LUFS \u00B7 broadcast"), -23},
    };
    return choices;
}

const char* shapeLabel(ExportSettings::Shape shape) {
    switch (shape) {
        case ExportSettings::Shape::original: return "Sequence shape";
        case ExportSettings::Shape::vertical: return "Vertical 9:16";
        case ExportSettings::Shape::square: return "Square 1:1";
        case ExportSettings::Shape::portrait: return "Portrait 4:5";
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new shape has no label.
    return "";
}

// A line of text painted in a colour read at paint time.
class PaintedText : public QWidget {
public:
    // Mouse events pass through to the widget beneath. The colour comes as a function, called at
    // each paint, so a changed palette shows at the next repaint without a new widget.
    PaintedText(QString text, QFont font, std::function<QColor()> color, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), color_(std::move(color)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fit();
    }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        fit();
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font_);
        painter.setPen(color_());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    // Rounds up to whole pixels so the last letter isn't cut. This sets a minimum, which lets
    // buildRows widen its row labels to a common 84.
    void fit() {
        const QFontMetricsF metrics(font_);
        setMinimumSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height())));
    }
    QString text_;
    QFont font_;
    std::function<QColor()> color_;
};

// The file-name box: the field, the extension right after the text, drawn on the sheet field background.
class NameBox : public QWidget {
public:
    // The layout takes over the field and the extension label as children of this box, so they may
    // be created without a parent.
    NameBox(QLineEdit* field, QLabel* extension, QWidget* parent) : QWidget(parent), field_(field) {
        setFixedHeight(28);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(11, 0, 11, 0);
        layout->setSpacing(0);
        layout->addWidget(field);
        // The field is 6 wider than its text (see fitName in buildRows). Taking 4 back leaves the
        // extension close behind the last letter.
        layout->addSpacing(-4);
        layout->addWidget(extension);
        layout->addStretch(1);
        // The focus ring is painted by this box, not by the field, so the box has to hear of the
        // field's focus changes to repaint itself.
        field->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintSheetField(painter, QRectF(rect()), sheetFieldFill(), field_->hasFocus());
    }
    // A click on the margin, the extension or the empty stretch also starts editing.
    void mousePressEvent(QMouseEvent*) override { field_->setFocus(Qt::MouseFocusReason); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
        // False lets the field handle the event itself; the filter merely listens.
        return false;
    }

private:
    QLineEdit* field_;
};

// "Upscaled from 720p" over the preview's top-left corner.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    // The width adds padding 7, the symbol, a gap of 5, the text and padding 7: a symbol 10 wide
    // and a text 100 wide give 129. paintEvent places its parts with the same 7 and 5, so change
    // both together. An empty text still leaves a capsule with a symbol, which is why refresh()
    // also hides the badge.
    void setText(const QString& text) {
        text_ = text;
        const QSizeF symbol = Glyph::frameSize("arrow.up.left.and.arrow.down.right", 9.5);
        const double w = 7 + symbol.width() + 5 + QFontMetricsF(font()).horizontalAdvance(text_) + 7;
        const double h = std::max(symbol.height(), QFontMetricsF(font()).height()) + 6;
        setFixedSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
        update();
    }
    const QString& text() const { return text_; }

protected:
    // Hides QWidget::font(), which isn't virtual. Measuring in setText and drawing in paintEvent
    // both go through this one, so the size fits the painted text.
    QFont font() const { return interfaceFont(11, QFont::Medium); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(back, QColor(0, 0, 0, 140));
        const QColor ink(0xF2, 0xF2, 0xF0);
        const QSizeF symbol = Glyph::frameSize("arrow.up.left.and.arrow.down.right", 9.5);
        Glyph::paint(painter, QRectF(7, (height() - symbol.height()) / 2, symbol.width(), symbol.height()),
                     "arrow.up.left.and.arrow.down.right", 9.5, QFont::DemiBold, ink);
        painter.setFont(font());
        painter.setPen(ink);
        painter.drawText(QRectF(7 + symbol.width() + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

// The line under the preview: items (a symbol and a text) spread across the column, thin rules between.
class SummaryLine : public QWidget {
public:
    // An empty symbol means text alone, with no room kept for an icon; refresh() uses that for the
    // frame rate.
    struct Item {
        QString symbol;
        QString text;
    };
    explicit SummaryLine(QWidget* parent) : QWidget(parent) { setFixedHeight(18); }
    void setItems(std::vector<Item> items) {
        items_ = std::move(items);
        update();
    }
    const std::vector<Item>& items() const { return items_; }

protected:
    // Works in two passes: the first adds up the natural widths to learn how much space is left,
    // the second draws from left to right. Both must count a symbol as its width plus 6, or the
    // last item misses the right edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = interfaceFont(11.5);
        const QFontMetricsF metrics(font);
        std::vector<double> widths;
        double used = 0;
        for (const Item& item : items_) {
            double w = metrics.horizontalAdvance(item.text);
            if (!item.symbol.isEmpty()) w += Glyph::frameSize(item.symbol.toStdString(), 11.5).width() + 6;
            widths.push_back(w);
            used += w;
        }
        // One rule between two neighbours. The empty case is handled apart because size() - 1 is
        // unsigned and would wrap to a huge number.
        const std::size_t rules = items_.empty() ? 0 : items_.size() - 1;
        // Flexible space on each side of every rule; the items fill the column from edge to edge.
        const double inner = width() - 8;
        // With a width of 388, inner is 380; three items using 230 in all have two rules, so the
        // gap is (380 - 230 - 2) / 4 = 37. The floor of 8 keeps items apart when they are too
        // wide, and they then run past the right edge. A single item has no gap and sits at the
        // left.
        const double gap = rules ? std::max(8.0, (inner - used - rules) / (2.0 * rules)) : 0;
        double x = 4;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            if (!item.symbol.isEmpty()) {
                const QSizeF frame = Glyph::frameSize(item.symbol.toStdString(), 11.5);
                Glyph::paint(painter, QRectF(x, (height() - frame.height()) / 2, frame.width(), frame.height()),
                             item.symbol.toStdString(), 11.5, QFont::Normal, Palette::sheetLabelColor());
                x += frame.width() + 6;
            }
            painter.setFont(font);
            painter.setPen(Palette::sheetLabelColor());
            const double textWidth = metrics.horizontalAdvance(item.text);
            // The rectangle is one pixel wider than the measured text to leave room for rounding,
            // while x moves on by the measured width alone.
            painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, item.text);
            x += textWidth;
            if (i + 1 < items_.size()) {
                x += gap;
                painter.fillRect(QRectF(x, (height() - 13) / 2, 1, 13), Palette::inkColor(0.14));
                x += 1 + gap;
            }
        }
    }

private:
    std::vector<Item> items_;
};

// The hairline between the form and the preview column. Its width is fixed and its height comes
// from the layout.
class VerticalRule : public QWidget {
public:
    explicit VerticalRule(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::inkColor(0.08)); }
};

}  // namespace

// --- The rules ------------------------------------------------------------------------------------------

std::vector<ExportSheet::ResolutionOption> ExportSheet::resolutionOptions(const Project& project,
                                                                          const ExportSettings& settings) {
    // The first entry is the sequence's own size and has no height, so the list is never empty;
    // resolutionLabel relies on that for its fallback. Four fixed steps follow.
    std::vector<ResolutionOption> options;
    ExportSettings source = settings;
    // Clearing the height in a copy makes outputSize answer for "no override", while the chosen
    // shape still counts.
    source.height.reset();
    const auto [sw, sh] = source.outputSize(project);
    options.push_back({QStringLiteral("Source (") + sizeText(sw, sh) + QStringLiteral(")"), std::nullopt});
    const double w = static_cast<double>(project.width), h = static_cast<double>(project.height);
    const std::pair<const char*, int> steps[] = {{"4K", 2160}, {"1440p", 1440}, {"1080p", 1080}, {"720p", 720}};
    for (const auto& [name, height] : steps) {
        double g = height;
        // In an upright sequence that keeps its shape, the step names the short side, so the
        // height is scaled up. For 1080 × 1920 at 1080p, g becomes 1080 * 1920 / 1080 = 1920, the
        // width below comes out as 1080, and the option stores 1920.
        if (w < h && settings.shape == ExportSettings::Shape::original) g = roundAway(g * h / w);
        double fw = 0, fh = 0;
        // For the three fixed shapes g is the width: at 1080p they give 1080 × 1920, 1080 × 1080
        // and 1080 × 1350. The option still stores g, so its height field holds 1080 there and not
        // the height of the picture. For the original shape g is the height: 1920 × 1080 at 720p
        // gives 1920 * 720 / 1080 = 1280 wide.
        switch (settings.shape) {
            case ExportSettings::Shape::vertical: fw = g, fh = g * 16 / 9; break;
            case ExportSettings::Shape::square: fw = g, fh = g; break;
            case ExportSettings::Shape::portrait: fw = g, fh = g * 1.25; break;
            case ExportSettings::Shape::original: fw = w * g / std::max(1.0, h), fh = g; break;
        }
        // Nearest even number, at least 2. A 2560 × 1080 sequence at 720p is 1706.67 wide; half is
        // 853.33, rounded 853, so the label says 1706.
        const auto even = [](double x) { return std::max(2.0, 2 * roundAway(x / 2)); };
        options.push_back({QString::fromUtf8(name) + QStringLiteral(" (") + sizeText(even(fw), even(fh)) + QStringLiteral(")"),
                           static_cast<int>(g)});
    }
    return options;
}

// Both sides of the comparison are optionals, so settings without a height match the Source entry.
// A height that no option carries also reads as Source.
QString ExportSheet::resolutionLabel(const Project& project, const ExportSettings& settings) {
    const auto options = resolutionOptions(project, settings);
    for (const ResolutionOption& option : options)
        if (option.height == settings.height) return option.label;
    return options.front().label;
}

QString ExportSheet::sizeEstimate(const Project& project, const ExportSettings& settings) {
    // Bits per second of a sound file: 48000 × 24 × 2, in line with the "48 kHz · 24-bit" that
    // refresh() shows. For MP4 it is replaced by the video rate plus 256000 when audio is
    // included.
    double bits = 2304000;
    if (settings.format == ExportSettings::Format::mp4) {
        const auto [w, h] = settings.outputSize(project);
        bits = static_cast<double>(settings.videoBitRate(w, h, project.fps)) + (settings.includeAudio ? 256000 : 0);
    }
    // Measured on what exportProject returns, the same project the preview loads, and not on the
    // full sequence.
    const double seconds = duration(settings.exportProject(project));
    // Bits to bytes, then to decimal megabytes. A WAV of 60 seconds gives 60 * 2304000 * 0.125 /
    // 1000000 = 17.28, shown as "~17 MB"; one of an hour gives 1036.8 and reads "~1.0 GB".
    // Anything below 1 MB, an empty project included, is shown as "~1 MB".
    const double mb = seconds * bits * 0.125 / 1000000;
    const std::string text = mb >= 1000 ? "~" + fixedText(mb / 1000, 1) + " GB" : "~" + fixedText(std::max(mb, 1.0), 0) + " MB";
    return QString::fromStdString(text);
}

// The audio switch counts for MP4 alone; a WAV ignores includeAudio and goes on to its loudness. A
// target of -14 becomes "−14 LUFS", with its fraction, if there is one, cut.
QString ExportSheet::audioLabel(const ExportSettings& settings) {
    if (settings.format == ExportSettings::Format::mp4 && !settings.includeAudio) return QStringLiteral("No audio");
    if (!settings.loudness) return QStringLiteral("As mixed");
    QString number = QString::number(static_cast<long long>(std::trunc(*settings.loudness)));
    number.replace(QLatin1Char('-'), QChar(0x2212));
    return number + QStringLiteral(" LUFS");
}

QString ExportSheet::rangeLabel(const Project& project) {
    const std::optional<TimeRange> range = inOutRange(project);
    // Empty without in and out points. fillMenu may still ask for this text then, but refresh()
    // hides the Range row in that case.
    if (!range) return {};
    return QStringLiteral("In to out") + dot + QString::fromStdString(formatShortDuration(range->upper - range->lower));
}

// Gives the output size when its shape differs from the sequence's, else nothing. A square export
// of 1920 × 1080 compares 1.0 with 1.78 and is a crop.
std::optional<QSizeF> ExportSheet::cropSize(const Project& project, const ExportSettings& settings) {
    if (settings.format != ExportSettings::Format::mp4) return std::nullopt;
    const auto [w, h] = settings.outputSize(project);
    const double aspect = static_cast<double>(project.width) / std::max<double>(1, static_cast<double>(project.height));
    // The tolerance absorbs rounded sizes: 1706 × 720 against 2560 × 1080 differs by about 0.001
    // and is no crop. Written as a negated "greater than", the test also turns a NaN from 0 / 0
    // into "no crop".
    if (!(std::abs(w / h - aspect) > 0.01)) return std::nullopt;
    return QSizeF(w, h);
}

std::optional<QString> ExportSheet::upscaleBadge(const Project& project, const ExportSettings& settings) {
    if (settings.format != ExportSettings::Format::mp4 || !Upscaler::isSupported()) return std::nullopt;
    const auto [w, h] = settings.outputSize(project);
    const double longest = static_cast<double>(std::max(project.width, project.height));
    // Compares long sides and lets one pixel of rounding pass. A 1280 × 720 project exported at
    // 1920 × 1080 has 1920 > 1281 and gets "Upscaled from 720p"; the number is the short side, so
    // 720 × 1280 reads the same.
    if (!(std::max(w, h) > longest + 1)) return std::nullopt;
    return QStringLiteral("Upscaled from ") + QString::number(std::min(project.width, project.height)) + QStringLiteral("p");
}

// A slash would act as a folder separator once the name is joined to the folder, so "a/b" becomes
// "a-b". A name of nothing but blanks gives way to the fallback.
std::string ExportSheet::cleanName(const std::string& name, const std::string& fallback) {
    QString cleaned = QString::fromStdString(name).trimmed();
    cleaned.replace(QLatin1Char('/'), QLatin1Char('-'));
    return cleaned.isEmpty() ? fallback : cleaned.toStdString();
}

// --- The sheet ----------------------------------------------------------------------------------------

ExportSheet::ExportSheet(EditorModel& model, QWidget* parent, std::function<double()> hostTime,
                         std::shared_ptr<AudioDevice> device)
    : QDialog(parent), model_(model), folder_(QDir::homePath().toStdString()),
      player_(std::make_unique<PreviewPlayer>(std::move(hostTime), std::move(device))) {
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(QStringLiteral("Export"));
    setWindowModality(Qt::WindowModal);
    // Lets the sheet itself hold the keyboard focus, which prepare() gives it so that
    // keyPressEvent sees Return and Escape.
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the background itself.
    setAutoFillBackground(false);
    setPalette(ThemeStore::qtPalette(activeTheme()));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 22);
    outer->setSpacing(0);
    // The dialog follows its content's size hint and can't be resized by hand. When refresh()
    // hides rows or shows a message, the sheet changes height with them.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addWidget(new PaintedText(QStringLiteral("Export"), interfaceFont(16, QFont::DemiBold),
                                     [] { return Palette::textColor(); }, this));
    outer->addSpacing(16);

    auto* main = new QHBoxLayout;
    main->setSpacing(20);
    auto* form = new QWidget(this);
    form->setFixedWidth(284);
    // Creates the name field, the folder button and the menus, so it has to come before the tab
    // chain and the first refresh() further down.
    buildRows(form);
    main->addWidget(form, 0, Qt::AlignVCenter);
    main->addWidget(new VerticalRule(this));

    auto* column = new QWidget(this);
    column->setFixedWidth(388);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    box_ = new PreviewPlayerBox(*player_, column);
    box_->setFixedSize(388, 218);
    // Goes straight into settings_ without refresh(): the value comes from the box, which is also
    // where refresh() would send it.
    box_->onReframe = [this](ExportSettings::Point point) { settings_.reframe = point; };
    // A child of the box, so it lies over the picture and moves with it.
    badge_ = new Badge(box_);
    badge_->move(8, 8);
    columnLayout->addWidget(box_);
    summary_ = new SummaryLine(column);
    columnLayout->addWidget(summary_);
    main->addWidget(column, 0, Qt::AlignVCenter);
    outer->addLayout(main);
    // Media of the export whose files are gone: the export is made all the same, and this says where it
    // comes out black or silent.
    missingLabel_ = new QLabel(this);
    missingLabel_->setObjectName(QStringLiteral("missingMedia"));
    missingLabel_->setFont(interfaceFont(11.5));
    missingLabel_->setWordWrap(true);
    // The full width of the row above: form, spacing, rule, spacing and preview column, 713 in
    // all. A wrapped label needs a fixed width to work out its height.
    missingLabel_->setFixedWidth(284 + 20 + 1 + 20 + 388);
    missingLabel_->setContentsMargins(0, 14, 0, 0);
    QPalette warning = missingLabel_->palette();
    warning.setColor(QPalette::WindowText, refusalColor);
    missingLabel_->setPalette(warning);
    missingLabel_->hide();
    outer->addWidget(missingLabel_);
    outer->addSpacing(20);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    failureLabel_ = new QLabel(this);
    failureLabel_->setFont(interfaceFont(11.5));
    QPalette refusal = failureLabel_->palette();
    refusal.setColor(QPalette::WindowText, refusalColor);
    failureLabel_->setPalette(refusal);
    failureLabel_->hide();
    bottom->addWidget(failureLabel_);
    bottom->addStretch(1);
    cancelButton_ = new PillButton(QStringLiteral("Cancel"), false, true, [this] { reject(); }, this);
    exportButton_ = new PillButton(QStringLiteral("Export"), true, true, [this] { startExport(); }, this);
    bottom->addWidget(cancelButton_);
    // The layout already puts 10 between neighbours; adding -2 leaves 8 between the two buttons.
    bottom->addSpacing(8 - 10);
    bottom->addWidget(exportButton_);
    outer->addLayout(bottom);

    // Tab order: the name, the location, the menus, then the buttons.
    QWidget* previous = nameField_;
    // Qt sets the tab order pair by pair, so the lambda remembers the last widget and links the
    // next one to it. Calls must follow the wanted order.
    const auto chain = [&previous](QWidget* next) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    };
    chain(folderButton_);
    for (const auto& entry : menus_) chain(entry.second);
    chain(cancelButton_);
    chain(exportButton_);

    // Edits made to the project while the sheet exists update its labels, estimate and warnings.
    // Passing this as context ends the connection with the sheet.
    connect(&model_, &EditorModel::projectChanged, this, [this] { refresh(); });
    refresh();
}

// Defined here because destroying player_ needs the complete PreviewPlayer type, which this file
// includes.
ExportSheet::~ExportSheet() = default;

// Fills rows_ and menus_, whose label texts double as keys. refresh() uses menu("Range") and its
// siblings without a null check, and fillMenu and rowShown compare the same strings, so a renamed
// row has to be renamed in those places too.
void ExportSheet::buildRows(QWidget* form) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Controls arrive without a parent; the new row adopts them, and the form owns the row.
    // Remembering the row widget lets refresh() hide label and control together.
    const auto addRow = [&](const QString& label, QWidget* control) {
        auto* row = new QWidget(form);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto* text = new PaintedText(label, interfaceFont(11.5), [] { return Palette::sheetLabelColor(); }, row);
        text->setFixedWidth(84);
        rowLayout->addWidget(text);
        control->setParent(row);
        rowLayout->addWidget(control, 1);
        layout->addWidget(row);
        rows_.emplace_back(label, row);
    };

    nameField_ = new QLineEdit;
    nameField_->setFrame(false);
    nameField_->setFont(interfaceFont(11.5, QFont::Medium));
    nameField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; }"));
    nameField_->setTextMargins(0, 0, 0, 0);
    extension_ = new QLabel;
    extension_->setFont(interfaceFont(11.5, QFont::Medium));
    // Keeps the field as wide as its text so the extension follows directly: a text of 95.3 gives
    // 96 + 6 = 102. The cap is 284 - 84 - 22 - 40 = 138, that is the form less the row label, the
    // box margins and 40 left over for the extension. A longer name scrolls inside the field.
    const auto fitName = [this] {
        const double text = QFontMetricsF(nameField_->font()).horizontalAdvance(nameField_->text());
        nameField_->setFixedWidth(std::min(static_cast<int>(std::ceil(text)) + 6, 284 - 84 - 22 - 40));
    };
    connect(nameField_, &QLineEdit::textChanged, this, fitName);
    // An empty new field has sent no textChanged yet, so the first width is set by hand.
    fitName();
    addRow(QStringLiteral("Filename"), new NameBox(nameField_, extension_, nullptr));

    folderButton_ = new FolderButton(folder_, 28, [this] { chooseFolder(); });
    addRow(QStringLiteral("Location"), folderButton_);

    for (const char* row : {"Range", "Format", "Resolution", "Shape", "Codec", "Quality", "Audio"}) {
        auto* menu = new SheetMenu(QString());
        menus_.emplace_back(QString::fromUtf8(row), menu);
        // Refilled at each opening, since the entries depend on the project and the current
        // settings: the sizes under Resolution change with the shape, and "No audio" with the
        // format.
        connect(menu->menu(), &QMenu::aboutToShow, this, [this, menu] { fillMenu(menu); });
        addRow(QString::fromUtf8(row), menu);
    }
    buildMenus();
}

// Fills the menus without opening them, so their actions exist from the start. prepare() repeats
// it after changing the settings.
void ExportSheet::buildMenus() {
    for (const auto& entry : menus_) fillMenu(entry.second);
}

// Finds the row's name from the menu pointer, then rebuilds the entries for it. A menu that isn't
// in menus_ ends up empty.
void ExportSheet::fillMenu(SheetMenu* sheetMenu) {
    QString row;
    for (const auto& entry : menus_)
        if (entry.second == sheetMenu) row = entry.first;
    QMenu* menu = sheetMenu->menu();
    // Drops the old actions and their connections; without it the entries would pile up with each
    // opening.
    menu->clear();
    const Project& project = model_.project();
    // Adds an entry that edits a copy of the settings and passes it to setSettings. The inner
    // lambda owns its copy of change because it runs long after fillMenu has returned. Only the
    // two Range entries ask for a reload; a new shape reaches the preview through the crop and
    // reframe that refresh() sets.
    const auto item = [&](const QString& text, std::function<void(ExportSettings&)> change, bool reload = false) {
        connect(menu->addAction(text), &QAction::triggered, this, [this, change = std::move(change), reload] {
            ExportSettings next = settings_;
            change(next);
            setSettings(next);
            // After setSettings, because loadPreview reads settings_.
            if (reload) loadPreview();
        });
    };
    using S = ExportSettings;
    if (row == QLatin1String("Range")) {
        item(rangeLabel(project), [](S& s) { s.rangeOnly = true; }, true);
        item(QStringLiteral("Whole timeline"), [](S& s) { s.rangeOnly = false; }, true);
    } else if (row == QLatin1String("Format")) {
        item(QStringLiteral("MP4 Video"), [](S& s) { s.format = S::Format::mp4; });
        item(QStringLiteral("WAV Audio"), [](S& s) { s.format = S::Format::wav; });
    } else if (row == QLatin1String("Resolution")) {
        for (const ResolutionOption& option : resolutionOptions(project, settings_))
            item(option.label, [height = option.height](S& s) { s.height = height; });
    } else if (row == QLatin1String("Shape")) {
        for (S::Shape shape : {S::Shape::original, S::Shape::vertical, S::Shape::square, S::Shape::portrait})
            item(QString::fromUtf8(shapeLabel(shape)), [shape](S& s) {
                s.shape = shape;
                // A framing chosen for the former shape isn't carried over to the new one.
                s.reframe = {0.5, 0.5};
            });
    } else if (row == QLatin1String("Codec")) {
        item(QStringLiteral("H.264"), [](S& s) { s.codec = S::Codec::h264; });
        item(QStringLiteral("HEVC"), [](S& s) { s.codec = S::Codec::hevc; });
    } else if (row == QLatin1String("Quality")) {
        item(QStringLiteral("High"), [](S& s) { s.quality = S::Quality::high; });
        item(QStringLiteral("Web"), [](S& s) { s.quality = S::Quality::web; });
    } else if (row == QLatin1String("Audio")) {
        // Audio can't be switched off in a sound file, so the entry is left out for WAV.
        if (settings_.format == S::Format::mp4) {
            item(QStringLiteral("No audio"), [](S& s) { s.includeAudio = false; });
            menu->addSeparator();
        }
        for (const Loudness& choice : loudnessChoices())
            item(choice.label, [lufs = choice.lufs](S& s) {
                // Picking a loudness, "As mixed" included, also undoes an earlier "No audio".
                s.includeAudio = true;
                s.loudness = lufs;
            });
    }
}

// Null for a name that has no menu, which includes "Filename" and "Location".
SheetMenu* ExportSheet::menu(const QString& row) const {
    for (const auto& entry : menus_)
        if (entry.first == row) return entry.second;
    return nullptr;
}

bool ExportSheet::rowShown(const QString& row) const {
    for (const auto& entry : rows_)
        if (entry.first == row) return !entry.second->isHidden();
    return false;
}

QStringList ExportSheet::summary() const {
    QStringList texts;
    // The cast holds because the constructor stores a SummaryLine in summary_. The list has three
    // texts for MP4 (size, frame rate, estimate) and two for WAV.
    for (const auto& item : static_cast<SummaryLine*>(summary_)->items()) texts.append(item.text);
    return texts;
}

std::optional<QString> ExportSheet::missingMedia() const {
    // The hidden flag set by refresh() stands for "nothing missing", so no second state has to be
    // kept in step.
    if (missingLabel_->isHidden()) return std::nullopt;
    return missingLabel_->text();
}

std::optional<QString> ExportSheet::badge() const {
    if (badge_->isHidden()) return std::nullopt;
    return static_cast<Badge*>(badge_)->text();
}

// The text as typed; startExport() puts it through cleanName.
std::string ExportSheet::name() const { return nameField_->text().toStdString(); }

// Updates the display but doesn't reload the player. A caller that changes rangeOnly has to call
// loadPreview() as well, as the Range entries do.
void ExportSheet::setSettings(const ExportSettings& settings) {
    settings_ = settings;
    refresh();
}

// Rebuilds what the sheet shows from the project, settings_, folder_ and failure_, so it can be
// called after a change to any of them and repeating it does no harm. It changes no settings.
void ExportSheet::refresh() {
    const Project& project = model_.project();
    const bool mp4 = settings_.format == ExportSettings::Format::mp4;
    const bool hasRange = inOutRange(project).has_value();

    // rangeOnly can stay set after the in and out points are removed, so the label needs both
    // conditions.
    menu(QStringLiteral("Range"))->setLabel(settings_.rangeOnly && hasRange ? rangeLabel(project)
                                                                            : QStringLiteral("Whole timeline"));
    menu(QStringLiteral("Format"))->setLabel(mp4 ? QStringLiteral("MP4 Video") : QStringLiteral("WAV Audio"));
    menu(QStringLiteral("Format"))->setSymbol(mp4 ? QStringLiteral("film") : QStringLiteral("waveform"));
    menu(QStringLiteral("Resolution"))->setLabel(resolutionLabel(project, settings_));
    menu(QStringLiteral("Shape"))->setLabel(QString::fromUtf8(shapeLabel(settings_.shape)));
    menu(QStringLiteral("Codec"))->setLabel(settings_.codec == ExportSettings::Codec::h264 ? QStringLiteral("H.264")
                                                                                          : QStringLiteral("HEVC"));
    menu(QStringLiteral("Quality"))->setLabel(settings_.quality == ExportSettings::Quality::high ? QStringLiteral("High")
                                                                                                 : QStringLiteral("Web"));
    menu(QStringLiteral("Audio"))->setLabel(audioLabel(settings_));
    for (const auto& [row, widget] : rows_) {
        bool shown = true;
        if (row == QLatin1String("Range")) shown = hasRange;
        if (row == QLatin1String("Resolution") || row == QLatin1String("Shape") || row == QLatin1String("Codec") ||
            row == QLatin1String("Quality"))
            shown = mp4;
        widget->setHidden(!shown);
    }
    // The length is passed along with the data, so the text needn't end in a zero byte.
    extension_->setText(QStringLiteral(".") + QString::fromUtf8(settings_.fileExtension().data(),
                                                                static_cast<int>(settings_.fileExtension().size())));
    QPalette dim = extension_->palette();
    dim.setColor(QPalette::WindowText, Palette::textColor());
    extension_->setPalette(dim);
    folderButton_->setFolder(folder_);

    box_->setShowsVideo(mp4);
    // Heights below 2 divide by 1, which keeps a project without a size from dividing by zero.
    box_->setProjectAspect(static_cast<double>(project.width) / (project.height < 2 ? 1.0 : static_cast<double>(project.height)));
    box_->setCrop(cropSize(project, settings_));
    box_->setReframe(settings_.reframe);

    const std::optional<QString> upscale = upscaleBadge(project, settings_);
    static_cast<Badge*>(badge_)->setText(upscale.value_or(QString()));
    badge_->setVisible(upscale.has_value());

    std::vector<SummaryLine::Item> items;
    if (mp4) {
        const auto [w, h] = settings_.outputSize(project);
        items.push_back({QStringLiteral("display"), sizeText(w, h)});
        items.push_back({QString(), QString::fromStdString(fpsLabel(project.fps))});
    } else {
        items.push_back({QStringLiteral("waveform"), QStringLiteral("48 kHz \u00B7 24-bit")});
    }
    items.push_back({QStringLiteral("doc"), sizeEstimate(project, settings_)});
    static_cast<SummaryLine*>(summary_)->setItems(std::move(items));

    // startExport() reads this enabled state too, because the Return key gets there without the
    // button.
    exportButton_->setEnabled(duration(project) > 0);
    // Looks through the project that exportProject returns, not the full one. An empty sentence
    // means nothing is missing and hides the label.
    const QString missing = QString::fromStdString(missingMediaSentence(missingMediaIn(settings_.exportProject(project))));
    missingLabel_->setText(missing);
    missingLabel_->setVisible(!missing.isEmpty());
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
    // Rows shown or hidden: the sheet takes its new height now, not at a later turn.
    for (const auto& entry : rows_) entry.second->parentWidget()->layout()->activate();
    if (layout()) layout()->activate();
    update();
}

void ExportSheet::loadPreview() { player_->load(settings_.exportProject(model_.project()), model_); }

// Runs once, at the first show, so a sheet that is hidden and shown again keeps its name, folder
// and settings.
void ExportSheet::prepare() {
    prepared_ = true;
    const Project& project = model_.project();
    nameField_->setText(QString::fromStdString(project.exportName.value_or(model_.displayName())));

    // Taken so that exists() reports trouble through it instead of throwing; a folder that can't
    // be checked then counts as absent.
    std::error_code ignored;
    // Order of choice: the folder saved in the project if it still exists, the folder of the
    // project file, the desktop, and last the home folder set in the constructor.
    if (project.exportDir && !project.exportDir->empty() && std::filesystem::exists(*project.exportDir, ignored)) {
        folder_ = *project.exportDir;
    } else if (model_.fileURL()) {
        folder_ = model_.fileURL()->parent_path();
    } else {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (!desktop.isEmpty() && QDir(desktop).exists()) folder_ = desktop.toStdString();
    }

    model_.pause();
    // Set before loadPreview() so the first preview already covers the right stretch. In and out
    // points, if there are any, are taken as the wish to export just that part.
    settings_.rangeOnly = inOutRange(project).has_value();
    loadPreview();
    const auto& arguments = model_.arguments();
    const auto has = [&arguments](const char* flag) {
        return std::find(arguments.begin(), arguments.end(), flag) != arguments.end();
    };
    // Launch arguments that open the sheet in a given state: an upright shape with an off-centre
    // framing, or a running preview. The second needs the preview loaded above.
    if (has("--export-vertical")) {
        settings_.shape = ExportSettings::Shape::vertical;
        settings_.reframe = {0.3, 0.5};
    }
    if (has("--play-export-preview")) player_->togglePlay();
    buildMenus();
    refresh();
    // The name field is not focused when the sheet opens; a click in it focuses it.
    // The sheet itself holds the focus (so Return and Escape reach it); Tab goes on to the name.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void ExportSheet::chooseFolder() {
    // A cancelled panel returns nothing and leaves the folder as it was. The choice reaches the
    // model only when startExport() calls setExportTarget.
    if (std::optional<std::filesystem::path> chosen = model_.dialogs().runFolderPanel(folder_)) {
        folder_ = *chosen;
        refresh();
    }
}

// Ordered so that the checks which can stop the export come before anything is stored or queued;
// on each early return after the first, the sheet stays open with the cleaned name in the field.
void ExportSheet::startExport() {
    if (!exportButton_->isEnabled()) return;
    model_.pause();
    player_->pause();

    const std::string cleaned = cleanName(name(), model_.displayName());
    nameField_->setText(QString::fromStdString(cleaned));
    // The extension is appended as text, not set with replace_extension, so "cut 1.2" keeps its
    // ".2".
    const std::filesystem::path target = folder_ / (cleaned + "." + std::string(settings_.fileExtension()));

    // A sound file needs sound: refused before anything is asked.
    if (settings_.format == ExportSettings::Format::wav) {
        const auto& clips = model_.project().clips;
        const bool sound = std::any_of(clips.begin(), clips.end(), [](const Clip& clip) { return clip.kind == ClipKind::audio; });
        if (!sound) {
            // refresh() shows the message next to the buttons, and the sheet stays open so another
            // format can be chosen.
            failure_ = QString::fromUtf8(Exporter::noAudioMessage);
            refresh();
            return;
        }
    }
    std::error_code ignored;
    if (std::filesystem::exists(target, ignored)) {
        LumivaneAlert alert;
        alert.messageText = "Replace \u201C" + target.filename().string() + "\u201D?";
        // A path ending in a slash, such as /clips/out/, has no filename; its parent path is
        // /clips/out, which gives "out" for the message.
        const std::filesystem::path holder = folder_.has_filename() ? folder_ : folder_.parent_path();
        alert.informativeText = "A file with this name already exists in " + holder.filename().string() + ".";
        alert.addButton("Replace");
        alert.addButton("Cancel");
        // "Replace" was added first, so it is the first-button answer. Any other answer returns
        // with nothing queued.
        if (model_.dialogs().runModal(alert) != LumivaneAlert::firstButtonReturn) return;
    }
    model_.endLiveEdit();
    model_.setExportTarget(cleaned, folder_.string());
    // A copy taken after endLiveEdit and setExportTarget, so edits made later in the editor don't
    // reach this export's project. The queue gets the full project along with settings_, not the
    // result of exportProject that the preview plays.
    const Project snapshot = model_.project();
    model_.exports().add(snapshot, model_.media(), settings_, target);
    close(true);
}

// The one way out for both outcomes. It names QDialog::accept and QDialog::reject in full because
// the plain reject() of this class calls back here and would recurse without end.
void ExportSheet::close(bool queued) {
    if (isVisible()) {
        if (queued)
            QDialog::accept();
        else
            QDialog::reject();
    }
    // Done after hiding: if clearing the flag leads back to close(), the sheet is no longer
    // visible and the dialog isn't finished a second time.
    if (model_.showExport()) model_.setShowExport(false);
}

// QDialog also calls this when the window is closed, so that path clears the model's flag just as
// Cancel and Escape do.
void ExportSheet::reject() { close(false); }

void ExportSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!prepared_) prepare();
}

void ExportSheet::hideEvent(QHideEvent* event) {
    // Accepting and rejecting both hide the dialog, so stopping here covers each of them and no
    // sound plays on behind a closed sheet.
    player_->stop();
    QDialog::hideEvent(event);
}

// Handles both Enter keys and Escape itself instead of relying on a default button. Accepting the
// event keeps it from travelling on to the parent.
void ExportSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        startExport();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExportSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::sheetColor());
    painter.setRenderHint(QPainter::Antialiasing);
    // The shadow falls outside the box, where the box can't paint, so the sheet draws it. The box
    // sits inside the column, hence mapTo to get its corner in the sheet's own coordinates.
    PreviewPlayerBox::paintCastShadow(painter, QRectF(QRect(box_->mapTo(this, QPoint()), box_->size())));
}

}  // namespace lumivane
