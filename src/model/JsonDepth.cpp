/*
 * Tracks nesting with one counter and an in-string flag, and stops at the first bracket that
 * passes the limit.
 */
#include "model/JsonDepth.h"

namespace lumivane {

bool jsonNestsWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character, a quote included
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            case '}':
                // A stray closer leaves the depth at 0, so with limit 1 the text "][[" still
                // fails.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace lumivane
