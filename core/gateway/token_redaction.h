#pragma once
// Keeping the app token out of every text the gateway client shows. A proxy
// or gateway may echo the token back in any letter case and broken into
// groups ("0123 4567 …", "01-23-45", one group per line, "\n" in JSON), or
// only part of it, so matching ignores case and everything between the
// token's letters and digits that is not itself a letter or digit.
#include <cstddef>
#include <string>
#include <string_view>

namespace vibeloom::AnthropicClient {

// The shortest run of the token's characters treated as an echo of it:
// 48 bits, which ordinary text does not hit by chance.
inline constexpr std::size_t kTokenEchoCharacters = 12;

inline constexpr std::string_view kRedactedToken = "[app token]";

// text with every echo of token (a run of at least kTokenEchoCharacters
// consecutive characters of the token, with separators between them)
// replaced by kRedactedToken. Cost grows with the text's length times the
// token's, so callers pass bounded texts.
std::string withoutToken(std::string_view text, std::string_view token);

// Whether text holds an echo of token in the sense above.
bool containsToken(std::string_view text, std::string_view token);

}  // namespace vibeloom::AnthropicClient
