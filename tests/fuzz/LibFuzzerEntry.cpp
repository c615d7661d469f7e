// The libFuzzer entry of one target, chosen when the fuzzer is built (LUMIVANE_FUZZ_TARGET).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lumivane::fuzz::LUMIVANE_FUZZ_TARGET(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
