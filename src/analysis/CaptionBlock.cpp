#include "analysis/CaptionBlock.h"

#include <cmath>

namespace lumivane {

std::string CaptionBlock::key() const {
    long long milliseconds = words.empty() ? 0 : static_cast<long long>(std::trunc(words.front().source * 1000));
    return clipID.string() + "@" + std::to_string(milliseconds);
}

}  // namespace lumivane
