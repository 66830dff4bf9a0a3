#pragma once
// The user's own text messages over the whole history: the life analysis
// scores them and dates its range with them.
#include <filesystem>
#include <functional>
#include <vector>

#include "life_analysis/life_analysis_types.h"
#include "store/message_date.h"
#include "store/messages_source.h"

namespace vibeloom::inline life_analysis {

inline constexpr const char* kSentMessagesSql = R"sql(SELECT m.text, m.date
FROM message m
WHERE m.is_from_me = 1
  AND m.text IS NOT NULL
  AND m.text != ''
  AND m.associated_message_guid IS NULL
  AND )sql" VIBELOOM_MESSAGE_DATE_CONDITION("m.date") R"sql(
ORDER BY m.date ASC;)sql";

// Every sent text that is not blank (white space and line breaks only), as
// stored, oldest first. Throws DomainError 901 (open) or 904 (prepare).
std::vector<SentMessage> yourSentMessages(const MessagesSource& database = {});

// The same messages handed to `take` one by one as they are read, for a
// caller that keeps less than all of them.
void readYourSentMessages(const std::function<void(SentMessage&&)>& take,
                          const MessagesSource& database = {});

}  // namespace vibeloom::inline life_analysis
