#pragma once
// Sender labels to display names for one operation. A chat has a handful of
// senders but up to hundreds of thousands of rows, so each label goes to the
// shared contact name cache (and its lock) once per operation, not per row.
#include <string>
#include <string_view>
#include <unordered_map>

#include "stats/count_maps.h"

namespace vibeloom::inline stats {

class DisplayNameMemo {
  public:
    // The contact name cache's name for a label; "Me" stays "Me".
    const std::string& displayName(std::string_view label);

  private:
    std::unordered_map<std::string, std::string, TransparentStringHash, std::equal_to<>> names_;
};

}  // namespace vibeloom::inline stats
