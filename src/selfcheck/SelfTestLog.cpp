/*
 * Passes each report line on unchanged to the platform's line writer.
 */
#include "selfcheck/SelfTestLog.h"

#include "platform/log/LogLine.h"

namespace lumivane {

void selfTestLog(std::string_view line) { logLine(line); }

}  // namespace lumivane
