#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace lumivane {

// Takes a widget off screen for good: hidden first (so that a gesture under way in it ends while its
// owner can still answer), out of its parent's layout, and deleted once control returns to the event
// loop (the widget may be the one whose event is being handled). Nothing for null.
void retireWidget(QWidget* widget);

// How long a row takes to fade in as it appears or out as it goes.
constexpr int rowFadeMilliseconds = 200;

// Fades a row that has just been put into a shown layout in from transparent; it takes its full place
// at once and works while it fades. Nothing for null or for a row that is not on screen. The row lies on
// the panel colour, so a cover of that colour clearing over it is the row fading in (a FadingCover).
void fadeInWidget(QWidget* widget);

// Retires the widget at once (retireWidget: a gesture in it ends now) and leaves a picture of it in its
// place that fades out and then goes. A widget that is not on screen just goes.
void retireWidgetFading(QWidget* widget);

// The picture a fading row leaves behind: drawn at opacity(), taking no input; it leaves the layout and
// goes when its fade ends.
class FadingPicture : public QWidget {
    Q_OBJECT

public:
    FadingPicture(QPixmap picture, QWidget* parent);

    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    double opacity_ = 1;
    QVariantAnimation* fade_;
};

// The cover over a row fading in: the panel colour at 1 − opacity() over the whole row, taking no input;
// it goes when the fade ends.
class FadingCover : public QWidget {
    Q_OBJECT

public:
    explicit FadingCover(QWidget* row);

    // How far the row shows, 0 to 1.
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double opacity_ = 0;
};

}  // namespace lumivane
