#pragma once

#include <QObject>

#include <functional>

namespace lumivane {

// Escape during a drag: while it exists (made when a drag starts, dropped when it ends) an Escape key
// pressed anywhere in the program calls `cancel` and goes no further, wherever the keyboard focus is.
//
// Thread contract: main thread only.
class DragEscape : public QObject {
public:
    explicit DragEscape(std::function<void()> cancel);
    ~DragEscape() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> cancel_;
};

}  // namespace lumivane
