#pragma once
// Counts the emoji in message texts. An emoji is a user-perceived character
// (an extended grapheme cluster, so skin tones, joined sequences and keycaps
// stay whole) whose first code point is shown as an emoji by default, or
// which holds the emoji variation selector U+FE0F, or which is a flag (two
// regional indicators). One tally is for one thread at a time.
#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "activity/chat_activity.h"
#include "stats/count_maps.h"

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace vibeloom::inline activity {

class EmojiTally {
  public:
    EmojiTally();
    ~EmojiTally();
    EmojiTally(const EmojiTally&) = delete;
    EmojiTally& operator=(const EmojiTally&) = delete;

    // Counts the emoji of one UTF-8 text (ill-formed bytes never count).
    void add(std::string_view text);

    // The `limit` most counted, ties in UTF-8 byte order.
    std::vector<EmojiCount> top(size_t limit) const;

  private:
    void addCluster(std::string_view cluster);

    std::unique_ptr<icu::BreakIterator> clusters_;
    std::unordered_map<std::string, int64_t, TransparentStringHash, std::equal_to<>> counts_;
};

// Whether one extended grapheme cluster counts as an emoji.
bool isEmojiCluster(std::string_view cluster);

}  // namespace vibeloom::inline activity
