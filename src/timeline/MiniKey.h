#pragma once

#include <QColor>
#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A 20 × 20 toggle of the track headers showing a symbol: on, the symbol in the on-text colour on a
// text-colour square; off, the dim symbol on the field colour, brightening to the text colour over the
// hover wash under the pointer. Corners of radius 5. Takes no focus.
//
// Thread contract: main thread only.
class MiniKey : public ChromeButton {
    Q_OBJECT

public:
    MiniKey(QString symbol, QString help, std::function<void()> action, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    const QString& symbol() const { return symbol_; }
    void setSymbol(QString symbol);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The mark in the middle, in `ink`.
    virtual void paintMark(QPainter& painter, const QRectF& frame, const QColor& ink);
    virtual QColor onFill() const;
    virtual QColor onInk() const;

private:
    QString symbol_;
    bool on_ = false;
};

// The same toggle with a letter ("M", "S") in place of the symbol; on, the letter is black at 0.85 on
// `color` (the text colour of the moment when it is invalid).
class LetterToggle : public MiniKey {
    Q_OBJECT

public:
    LetterToggle(QString letter, QColor color, QString help, std::function<void()> action, QWidget* parent = nullptr);

    const QString& letter() const { return letter_; }

protected:
    void paintMark(QPainter& painter, const QRectF& frame, const QColor& ink) override;
    QColor onFill() const override;
    QColor onInk() const override;

private:
    QString letter_;
    QColor color_;
};

}  // namespace lumivane
