#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace lumivane {

// The transport bar's arithmetic: the edit points either side of the playhead and the zoom menu's
// choices. Pure functions, table-tested.
namespace transport {

struct ZoomChoice {
    const char* label;
    std::optional<double> value;  // none is Fit
};

// "Fit", "25%", "50%", "100%", "200%", in menu order.
const std::vector<ZoomChoice>& zoomChoices();
// The label of the first choice whose value is `zoom`; "Fit" when none is.
QString zoomLabel(std::optional<double> zoom);

// With `times` sorted: the last edit more than half a frame before the playhead, the first more than
// half a frame after it; none when there is none.
std::optional<double> previousEdit(const std::vector<double>& times, double playhead, double fps);
std::optional<double> nextEdit(const std::vector<double>& times, double playhead, double fps);

}  // namespace transport
}  // namespace lumivane
