/*
 * Looks a label up in the memo first and asks the shared contact name cache only on a miss.
 */
#include "stats/display_name_memo.h"

#include "contacts/contact_name_cache.h"

namespace vibeloom::inline stats {

const std::string& DisplayNameMemo::displayName(std::string_view label) {
    if (const auto found = names_.find(label); found != names_.end())
        return found->second;
    std::string name = ContactNameCache::shared().displayName(label);
    // The returned reference survives later insertions, since unordered_map does not move its
    // elements when it rehashes.
    return names_.emplace(std::string(label), std::move(name)).first->second;
}

}  // namespace vibeloom::inline stats
