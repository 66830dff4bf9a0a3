#pragma once
// One line of a conversation as the life analysis quotes it.
#include <string>
#include <utility>
#include <vector>

#include "contacts/display_names.h"
#include "store/messages_store.h"

namespace vibeloom::inline life_analysis {

// A message, or a run of the user's messages each sent less than ten minutes
// after the run's first one, joined by spaces.
struct Collapsed {
    std::string text;
    Instant date;  // of the first message of the line
    bool isFromMe = false;
    std::string sender;  // handle; empty when the message has none
};

// "You", the sender's contact name, or "Friend" when the handle has none;
// then ": " and the first 120 characters of the text with slurs redacted.
std::string transcriptLine(const Collapsed& line, const DisplayNames& names);

}  // namespace vibeloom::inline life_analysis

namespace vibeloom::inline life_analysis {

// The label of the other people's lines, looking each sender up once:
// meant for one chat.
class SenderLabels {
  public:
    explicit SenderLabels(const DisplayNames& names) : names_(names) {}
    const std::string& of(const std::string& sender);

  private:
    const DisplayNames& names_;
    std::vector<std::pair<std::string, std::string>> labels_;
};

// transcriptLine with the label already known.
std::string transcriptLine(std::string_view label, std::string_view text);

}  // namespace vibeloom::inline life_analysis
