#include "app/TransportMath.h"

namespace lumivane::transport {

namespace {

double halfFrame(double fps) { return fps > 0 ? 0.5 / fps : 0; }

}  // namespace

const std::vector<ZoomChoice>& zoomChoices() {
    static const std::vector<ZoomChoice> choices{
        {"Fit", std::nullopt}, {"25%", 0.25}, {"50%", 0.5}, {"100%", 1.0}, {"200%", 2.0}};
    return choices;
}

QString zoomLabel(std::optional<double> zoom) {
    if (zoom)
        for (const ZoomChoice& choice : zoomChoices())
            if (choice.value && *choice.value == *zoom) return QString::fromLatin1(choice.label);
    return QStringLiteral("Fit");
}

std::optional<double> previousEdit(const std::vector<double>& times, double playhead, double fps) {
    const double limit = playhead - halfFrame(fps);
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < limit) return *it;
    return std::nullopt;
}

std::optional<double> nextEdit(const std::vector<double>& times, double playhead, double fps) {
    const double limit = playhead + halfFrame(fps);
    for (double time : times)
        if (time > limit) return time;
    return std::nullopt;
}

}  // namespace lumivane::transport
