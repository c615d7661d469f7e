#pragma once

#include <filesystem>
#include <memory>
#include <vector>

class QMimeData;

namespace lumivane {

class FilePromise;

// The local files of a drag or drop, in the drag's order; other URLs are left out. None for no data.
std::vector<std::filesystem::path> loadDroppedFileURLs(const QMimeData* data);

// Whether a drag carries local files or promises some (cheap: no data is read).
bool carriesDroppedFiles(const QMimeData* data);

// The files a drop promises: a drop that carries image data and no local file (an image dragged out of
// a web browser) promises one file, which a worker writes from the bytes. None otherwise.
std::vector<std::shared_ptr<FilePromise>> droppedFilePromises(const QMimeData* data);

}  // namespace lumivane
