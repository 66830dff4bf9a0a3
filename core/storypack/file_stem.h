#pragma once
#include <string>
#include <string_view>

namespace vibeloom::storypack {

// The chat title made safe as the start of a file name: each of / \ : ? % * | " < >
// becomes "-", surrounding white space goes, and an empty result is "Chat".
// Everything else, emoji and other scripts included, is kept byte for byte.
std::string sanitizedFileStem(std::string_view title);

}  // namespace vibeloom::storypack
