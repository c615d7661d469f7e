#pragma once

#include <QString>
#include <QWidget>

#include "inspector/RowIcon.h"

namespace lumivane {

class RowIconView;
class TextLabel;

// A row that heads a menu or a control the way ParamRow heads its slider: the icon in an 18-wide box
// (dim text colour), the label (11.5 points, text colour) left-aligned as wide as ParamRow's, then the
// control across the rest; 28 tall, items 8 apart and centred vertically. The row takes the control over.
//
// Thread contract: main thread only.
class LabelledRow : public QWidget {
    Q_OBJECT

public:
    LabelledRow(RowIcon icon, QString label, QWidget* control, QWidget* parent = nullptr);

    RowIconView* icon() const { return icon_; }
    TextLabel* label() const { return label_; }
    QWidget* control() const { return control_; }

private:
    RowIconView* icon_;
    TextLabel* label_;
    QWidget* control_;
};

}  // namespace lumivane
