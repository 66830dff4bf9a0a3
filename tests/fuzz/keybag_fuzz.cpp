// libFuzzer entry: parsing a keybag must never crash or read outside it, and
// what it accepts must be something the derivation can be asked to do.
#include <cstddef>
#include <cstdint>
#include <span>

#include "backup/keybag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bag = vibeloom::backup::Keybag::parse(std::span<const unsigned char>(data, size));
    if (bag && (bag->iterations() == 0 || bag->passwordIterations() == 0u))
        __builtin_trap();  // zero rounds is no derivation
    return 0;
}
