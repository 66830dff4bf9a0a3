// libFuzzer entry: the decoder must never crash or read outside the blob.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/attributed_body.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view blob(reinterpret_cast<const char*>(data), size);
    auto text = vibeloom::decodeAttributedBodyText(blob);
    if (text && text->size() > size * 3)
        __builtin_trap();  // U+FFFD is 3 bytes at most per input byte
    return 0;
}
