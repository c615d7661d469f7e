#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;

namespace lumivane {

class ArrowSteps;

// The two frame-size fields of the Frame section: width, a faint "×", height, 6 apart, sharing the width
// equally, each 28 tall with centred medium monospaced text on the field colour (a 1-point ring in the
// text colour at 85 % while it has the focus).
//
// The texts mirror the size given with `setSize` except while the person types. They are applied once
// the focus leaves both fields (moving from one field to the other applies nothing), and by Return,
// which then takes the focus away. Escape puts both texts back and takes the focus away.
//
// Applying: a text keeps only its ASCII digits ("12,80" reads 1280, "-720" reads 720); nothing left, or
// a number beyond the 64-bit range, is invalid and puts both texts back. Each side is normalised (below
// 16 gives 16, else rounded down to even, at most 8192); the same size as now puts the texts back and
// calls nothing, any other calls `onApply` once.
//
// Up and Down (ArrowSteps) step the focused field by 2 (20 with Shift) from its text rounded towards
// zero to even (the current side when the text is invalid), held within 16…8192, then apply.
//
// Thread contract: main thread only.
class FrameSizeFields : public QWidget {
    Q_OBJECT

public:
    explicit FrameSizeFields(QWidget* parent = nullptr);
    ~FrameSizeFields() override;

    std::function<void(std::int64_t width, std::int64_t height)> onApply;

    void setSize(std::int64_t width, std::int64_t height);
    QLineEdit* widthField() const { return fields_[0]; }
    QLineEdit* heightField() const { return fields_[1]; }

    // Applies the texts (what losing the focus of both fields does).
    void apply();
    // One arrow step of field `index` (0 width, 1 height).
    void step(int index, bool up, bool shift);

    // A field's text as a side, or none when it is invalid.
    static std::optional<std::int64_t> readSide(const QString& text);
    // A side brought into the range and made even.
    static std::int64_t normalisedSide(std::int64_t side);
    // The side an arrow step gives from `start`.
    static std::int64_t steppedSide(std::int64_t start, bool up, bool shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Field;

    void showSize();
    void focusMoved(QWidget* from, QWidget* to);
    bool ours(const QWidget* widget) const;

    std::int64_t width_ = 0;
    std::int64_t height_ = 0;
    QLineEdit* fields_[2];
    ArrowSteps* steps_[2];
};

}  // namespace lumivane
