#pragma once

#include <QWidget>

namespace lumivane {

class SettingsText;

// One row of a General card: the title (13, text colour) over an optional detail (11, dim), a flexible
// space, then the control; padded 14 at the sides and 10 above and below.
class SettingsRow : public QWidget {
    Q_OBJECT

public:
    SettingsRow(const QString& title, const QString& detail, QWidget* control, QWidget* parent = nullptr);

    SettingsText* detail() const { return detail_; }
    void setDetail(const QString& detail);

private:
    SettingsText* detail_ = nullptr;
};

}  // namespace lumivane
