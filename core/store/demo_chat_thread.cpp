#include "store/demo_chat_thread.h"

namespace vibeloom::inline store {

ChatThread demoChatThread() {
    std::vector<std::string> handles;
    for (const auto& entry : demo::demoHandleMap()) handles.emplace_back(entry.first);
    // Demo handles name themselves: no address book is needed.
    return makeChatThread(demo::kDemoChatId, std::string(demo::kDemoChatIdentifier),
                          std::string(demo::kDemoDisplayName), 847,
                          static_cast<int>(demo::demoRoster().size()), std::move(handles),
                          DisplayNames());
}

}  // namespace vibeloom::inline store
