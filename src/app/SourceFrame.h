#pragma once

#include <QWidget>

#include <optional>

#include "editor/SourcePreviewState.h"

namespace lumivane {

// A media file's frame over the viewer's picture while the source preview is on: the fetched still,
// fitted on black, when there is one, and always a badge in the top-left corner with the file's name
// (left out when the frame carries a note) and the time in the file. The badge's colours are fixed; it
// takes no clicks (a drag on the picture under it still moves the picture).
//
// Thread contract: main thread only.
class SourceFrame : public QWidget {
    Q_OBJECT

public:
    explicit SourceFrame(QWidget* parent = nullptr);

    void setCurrent(std::optional<SourcePreviewState::Current> current);
    // The badge's time text.
    QString timeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SourcePreviewState::Current> current_;
};

}  // namespace lumivane
