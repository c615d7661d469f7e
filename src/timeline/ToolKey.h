#pragma once

#include <QString>

#include <functional>

#include "settings/ChromeButton.h"

namespace lumivane {

// A key of the toolbar's tool picker, 30 × 24: the tool's symbol, bright while the tool is chosen or the
// pointer is over it, on a raised rounded square with a faint border while chosen. Takes no focus.
//
// Thread contract: main thread only.
class ToolKey : public ChromeButton {
    Q_OBJECT

public:
    ToolKey(QString symbol, QString help, std::function<void()> action, QWidget* parent = nullptr);

    bool on() const { return on_; }
    void setOn(bool on);
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool on_ = false;
};

}  // namespace lumivane
