#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

namespace lumivane {

// One line of text drawn in a colour looked up as it paints (a Palette accessor), so that a theme
// change shows at the next repaint. The text is shortened with "…" at `elide` when it does not fit;
// its size hint is the whole text.
class TextLabel : public QWidget {
    Q_OBJECT

public:
    TextLabel(QString text, QFont font, std::function<QColor()> color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(std::function<QColor()> color);
    void setAlignment(Qt::Alignment alignment);
    void setElideMode(Qt::TextElideMode mode);
    // The text as it is drawn now (shortened when it does not fit).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::function<QColor()> color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::TextElideMode elide_ = Qt::ElideRight;
};

}  // namespace lumivane
