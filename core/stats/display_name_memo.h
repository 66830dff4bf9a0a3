#pragma once
// Sender labels to display names for one operation. A chat has a handful of
// senders but up to hundreds of thousands of rows, so each label is looked up
// in the load's names once per operation, not per row.
#include <string>
#include <string_view>
#include <unordered_map>

#include "contacts/display_names.h"
#include "stats/count_maps.h"

namespace vibeloom::inline stats {

class DisplayNameMemo {
  public:
    explicit DisplayNameMemo(const DisplayNames& names) : source_(names) {}

    // The load's name for a label; "Me" stays "Me".
    const std::string& displayName(std::string_view label);

  private:
    const DisplayNames& source_;
    std::unordered_map<std::string, std::string, TransparentStringHash, std::equal_to<>> names_;
};

}  // namespace vibeloom::inline stats
