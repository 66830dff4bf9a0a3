/*
 * Looks a label up in the source once and answers repeats from a map whose references survive
 * later inserts.
 */
#include "stats/display_name_memo.h"

namespace vibeloom::inline stats {

const std::string& DisplayNameMemo::displayName(std::string_view label) {
    if (const auto found = names_.find(label); found != names_.end())
        return found->second;
    std::string name = source_.displayName(label);
    return names_.emplace(std::string(label), std::move(name)).first->second;
}

}  // namespace vibeloom::inline stats
