#include "store/demo_chat_thread.h"

namespace vibeloom::demo {

ChatThread demoChatThread() {
    std::vector<std::string> handles;
    for (const auto& entry : demoHandleMap()) handles.emplace_back(entry.first);
    return makeChatThread(kDemoChatId, std::string(kDemoChatIdentifier), std::string(kDemoDisplayName),
                          847, static_cast<int>(demoRoster().size()), std::move(handles));
}

}  // namespace vibeloom::demo
