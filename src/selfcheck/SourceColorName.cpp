/*
 * Turns a colour encoding into a string literal, so the returned view stays valid for the whole
 * program.
 */
#include "selfcheck/SourceColorName.h"

namespace lumivane {

std::string_view sourceColorName(SourceColor color) {
    switch (color) {
    case SourceColor::standard: return "standard";
    case SourceColor::hlg: return "hlg";
    case SourceColor::pq: return "pq";
    case SourceColor::appleLog: return "appleLog";
    case SourceColor::appleLog2: return "appleLog2";
    }
    // A value that matches no case is named standard too.
    return "standard";
}

}  // namespace lumivane
