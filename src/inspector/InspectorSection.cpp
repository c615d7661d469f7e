#include "inspector/InspectorSection.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

#include "inspector/TextLink.h"
#include "inspector/RetiredWidget.h"
#include "platform/prefs/Preferences.h"
#include "settings/ChromeButton.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr int headerHeight = 16;

}  // namespace

// The header button: chevron, title, dot.
class InspectorSection::Header : public ChromeButton {
public:
    explicit Header(InspectorSection& section) : ChromeButton([&section] { section.toggle(); }), section_(section) {
        QFont font = interfaceFont(10, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
        setFont(font);
        setFixedHeight(headerHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(section.title_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = keyboardFocus() ? Palette::textColor()
                                           : hoverBlend(Palette::textFaintColor(), Palette::textDimColor());
        const double mid = height() / 2.0;
        painter.save();
        painter.translate(4, mid);
        if (!section_.collapsed_) painter.rotate(90);
        Glyph::paint(painter, QRectF(-4, -mid, 8, height()), "chevron.right", 7.5, QFont::Bold, ink);
        painter.restore();

        const QString title = section_.title_.toUpper();
        const QFontMetricsF metrics(font());
        const double left = 8 + 6;
        painter.setPen(ink);
        painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (section_.showsDot()) {
            const double x = left + metrics.horizontalAdvance(title) + 6;
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::accentColor());
            painter.drawEllipse(QRectF(x, mid - 2.5, 5, 5));
        }
    }

private:
    InspectorSection& section_;
};

InspectorSection::InspectorSection(QString title, bool collapsedByDefault, Preferences& preferences, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), preferences_(preferences),
      collapsed_(storedCollapsed(preferences, title_, collapsedByDefault)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(6);
    header_ = new Header(*this);
    link_ = new TextLink(QString(), {}, this);
    headerRow->addWidget(header_, 1);
    headerRow->addWidget(link_);
    column->addLayout(headerRow);
    arrange();
}

InspectorSection::~InspectorSection() = default;

QWidget* InspectorSection::header() const { return header_; }

std::string InspectorSection::collapsedKey(const QString& title) {
    return "inspector.collapsed." + title.toStdString();
}

bool InspectorSection::storedCollapsed(const Preferences& preferences, const QString& title, bool collapsedByDefault) {
    return preferences.boolValue(collapsedKey(title)).value_or(collapsedByDefault);
}

void InspectorSection::toggle() {
    collapsed_ = !collapsed_;
    preferences_.set(collapsedKey(title_), collapsed_);
    arrange();
}

void InspectorSection::setMarked(bool marked) {
    if (marked == marked_) return;
    marked_ = marked;
    header_->update();
}

void InspectorSection::setAction(std::optional<Action> action) {
    action_ = std::move(action);
    if (action_) {
        link_->setTitle(action_->title);
        link_->setAction(action_->run);
    }
    arrange();
}

void InspectorSection::setContent(QWidget* content) {
    if (content == content_) return;
    retireWidget(content_);
    content_ = content;
    if (content_) {
        content_->setParent(this);
        layout()->addWidget(content_);
    }
    arrange();
}

void InspectorSection::arrange() {
    link_->setVisible(action_.has_value() && !collapsed_);
    if (content_) content_->setVisible(!collapsed_);
    header_->update();
}

}  // namespace lumivane
