#pragma once

#include <QWidget>

#include "model/MediaFolder.h"

namespace lumivane {

class EditorModel;

// The banner over the listing inside a folder whose followed root is gone from disk: a warning, "“Name”
// can't be found" and a "Locate…" capsule that relinks the root. Main thread.
class MissingFolder : public QWidget {
    Q_OBJECT

public:
    explicit MissingFolder(EditorModel& editor, QWidget* parent = nullptr);

    void setFolder(const MediaFolder& folder);
    QRectF locateRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    EditorModel& editor_;
    MediaFolder folder_;
};

}  // namespace lumivane
