#pragma once
// The payload as JSON, so a separate rendering process can receive it whole.
// Doubles keep full precision; texts are carried byte for byte.
#include <string>
#include <string_view>

#include "storypack/share_pack_payload.h"

namespace vibeloom::inline storypack {

std::string payloadToJson(const SharePackPayload& payload);

// Throws std::invalid_argument for text that is not such a payload.
SharePackPayload payloadFromJson(std::string_view json);

}  // namespace vibeloom::inline storypack
