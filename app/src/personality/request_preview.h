#pragma once
// What the two language-model features would send, built by the very core
// functions that build the real requests, with nothing sent. Blocking: run
// it off the UI thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/display_names.h"
#include "store/messages_source.h"

namespace vibeloom::app {

struct PreviewRequest {
    std::string title;  // whose request, e.g. "Ada (42 messages)"
    std::string text;   // the prompt exactly as the request carries it
};

struct RequestPreview {
    std::vector<PreviewRequest> requests;  // in the order they would be sent
    std::string nothingSent;               // why there is no request, when there is none
    std::string_view route;                // the gateway route (X-Endpoint)
    std::string_view model;
};

// One descriptor prompt per member who would get a profile, each with its
// own random sample as the real requests draw them. The demo chat sends none.
// Throws what reading the chat throws.
RequestPreview profilesRequestPreview(int64_t chatId, const DisplayNames& names,
                                      const MessagesSource& database);

// The one life-analysis prompt, from the whole history. Throws what reading
// the history throws.
RequestPreview lifeAnalysisRequestPreview(const DisplayNames& names,
                                          const MessagesSource& database);

}  // namespace vibeloom::app
