/*
 * Wraps a drag string as plain text and reads a drop back into payloads, falling back on the
 * payload held in this program.
 */
#include "editor/DragMimeData.h"

#include <QMimeData>

namespace lumivane {

std::unique_ptr<QMimeData> dragMimeData(const std::string& dragString) {
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(dragString));
    return data;
}

std::vector<DragPayload> dropPayloads(const QMimeData* data, bool fromThisProgram,
                                      const std::optional<DragPayload>& dragPayload) {
    if (data && data->hasText())
        if (auto payloads = payloadsFromDragString(data->text().toStdString())) return *payloads;
    // Reached for text that doesn't parse as well as for missing text.
    if (fromThisProgram && dragPayload) return {*dragPayload};
    return {};
}

}  // namespace lumivane
