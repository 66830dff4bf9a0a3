#pragma once
// The demo chat (chat id -1) as a catalogue entry.
#include "demo/demo_data.h"
#include "store/chat_thread.h"

namespace vibeloom::inline store {

ChatThread demoChatThread();

}  // namespace vibeloom::inline store
