#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

namespace lumivane {

// Text drawn in a colour looked up as it paints (a Palette accessor), so that a theme change shows at
// the next repaint. On one line (the default) the text is shortened with "…" at `elide` when it does not
// fit, and its size hint is the whole text. Wrapped (setWordWrap), it breaks between words over as many
// lines as its width needs and is never shortened: its height follows its width (heightForWidth), so
// the layout that holds it makes room for every line.
class TextLabel : public QWidget {
    Q_OBJECT

public:
    TextLabel(QString text, QFont font, std::function<QColor()> color, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setColor(std::function<QColor()> color);
    void setAlignment(Qt::Alignment alignment);
    void setElideMode(Qt::TextElideMode mode);
    void setWordWrap(bool wrap);
    bool wordWrap() const { return wrap_; }
    // The text as it is drawn now (shortened when it does not fit on one line).
    QString shownText() const;
    // How many lines the text takes at the label's width.
    int lineCount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    std::function<QColor()> color_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::TextElideMode elide_ = Qt::ElideRight;
    bool wrap_ = false;
};

}  // namespace lumivane
