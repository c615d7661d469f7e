#include "inspector/RetiredWidget.h"

#include <QLayout>
#include <QWidget>

namespace lumivane {

void retireWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
    widget->deleteLater();
}

}  // namespace lumivane
