/*
 * Turns an exporter's state into report text; the detail appears only for the two ended states.
 */
#include "selfcheck/SelfTestExporter.h"

namespace lumivane {

std::string SelfTestExporter::State::description() const {
    switch (kind) {
    case Kind::idle: return "idle";
    case Kind::running: return "running";
    case Kind::done: return "done(" + detail + ")";
    case Kind::failed: return "failed(\"" + detail + "\")";
    }
    return {};
}

}  // namespace lumivane
