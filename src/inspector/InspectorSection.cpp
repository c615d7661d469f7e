#include "inspector/InspectorSection.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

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
constexpr int toggleMilliseconds = 80;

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
        painter.rotate(section_.chevronAngle());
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

// The content's picture while a toggle moves it: on the panel colour over the content's place, drawn
// at the section's openness and moved up by the part of its height that is still closed, so it comes
// down from the section's top edge as it fades in, and goes up into it as it fades out. It takes no
// input.
//
// A closing section's picture is taken before its rows go, and holds their place. An opening one lies
// over the rows, which the panel may still lay out at a later turn (a scrolling panel makes room for
// them then): it follows them, and takes their picture again once they stand where they end up.
class InspectorSection::Motion : public QWidget {
public:
    // Leaving: the picture of the rows that are gone.
    Motion(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) { setUp(); }
    // Coming: over `rows`, which show now.
    Motion(QWidget& rows, QWidget* parent) : QWidget(parent), rows_(&rows) {
        setUp();
        rows.installEventFilter(this);
        follow();
    }
    void setOpenness(double openness) {
        openness_ = openness;
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == rows_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) follow();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Palette::panelColor());
        painter.setOpacity(openness_);
        painter.drawPixmap(QPointF(0, -(1 - openness_) * height()), picture_);
    }

private:
    void setUp() {
        setObjectName(QStringLiteral("sectionMotion"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    // Over the rows where they are; their picture once their own layout has placed them there (it does so
    // after this event, at the next turn).
    void follow() {
        setGeometry(rows_->geometry());
        QMetaObject::invokeMethod(
            this, [this] {
                if (rows_ && picture_.deviceIndependentSize().toSize() != rows_->size()) picture_ = rows_->grab();
                update();
            },
            Qt::QueuedConnection);
    }

    QPixmap picture_;
    QPointer<QWidget> rows_;
    double openness_ = 0;
};

InspectorSection::InspectorSection(QString title, bool collapsedByDefault, Preferences& preferences, QWidget* parent)
    : QWidget(parent), title_(std::move(title)), preferences_(preferences),
      collapsed_(storedCollapsed(preferences, title_, collapsedByDefault)), openness_(collapsed_ ? 0 : 1),
      turn_(new QVariantAnimation(this)) {
    turn_->setDuration(toggleMilliseconds);
    turn_->setEasingCurve(QEasingCurve::OutCubic);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        openness_ = value.toDouble();
        if (motion_) motion_->setOpenness(openness_);
        header_->update();
    });
    connect(turn_, &QVariantAnimation::finished, this, [this] {
        retireWidget(motion_);
        motion_ = nullptr;
    });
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

QWidget* InspectorSection::contentMotion() const { return motion_; }

void InspectorSection::toggle() {
    collapsed_ = !collapsed_;
    preferences_.set(collapsedKey(title_), collapsed_);
    const bool onScreen = isVisible() && content_;
    // A closing section's picture is taken while its content still shows.
    QPixmap leaving;
    if (onScreen && collapsed_ && content_->isVisible()) leaving = content_->grab();
    arrange();

    turn_->stop();
    retireWidget(motion_);
    motion_ = nullptr;
    const double target = collapsed_ ? 0 : 1;
    if (!onScreen) {
        openness_ = target;
        header_->update();
        return;
    }
    if (collapsed_) {
        // The picture holds the content's place until it has gone up into the header.
        motion_ = new Motion(leaving, this);
        motion_->setFixedSize(leaving.deviceIndependentSize().toSize());
        auto* column = static_cast<QVBoxLayout*>(layout());
        column->insertWidget(column->indexOf(content_), motion_);
    } else {
        // The rows take their place at once and work while their picture comes in over them.
        layout()->activate();
        motion_ = new Motion(*content_, this);
    }
    motion_->setOpenness(openness_);
    motion_->show();
    motion_->raise();
    turn_->setStartValue(openness_);
    turn_->setEndValue(target);
    turn_->start();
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
