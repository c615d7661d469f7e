#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/DragPayload.h"

class QMimeData;

namespace lumivane {

// The drag string on the platform's drag pasteboard.
//
// Thread contract: main thread (Qt's mime data).

// A drag's data carrying the drag string as its plain text.
std::unique_ptr<QMimeData> dragMimeData(const std::string& dragString);

// What a drop or a hover on the timeline brings: the payloads of its drag string when it has a
// readable one; otherwise, for a drag that began in this program, the payload the library set when the
// drag began (dragPayload), and nothing for a drag from another program.
std::vector<DragPayload> dropPayloads(const QMimeData* data, bool fromThisProgram,
                                      const std::optional<DragPayload>& dragPayload);

}  // namespace lumivane
