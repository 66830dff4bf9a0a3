#pragma once
// The people the user exchanges messages with: how much, how directly, since
// when and until when.
#include <filesystem>
#include <vector>

#include "life_analysis/life_analysis_types.h"
#include "store/message_date.h"
#include "store/messages_source.h"

namespace vibeloom::PersonalityStatsRepository {

inline constexpr const char* kContactSummariesSql = R"sql(WITH dm_chats AS (
    SELECT chat_id FROM chat_handle_join
    GROUP BY chat_id HAVING COUNT(*) = 1
),
group_chats AS (
    SELECT chat_id FROM chat_handle_join
    GROUP BY chat_id HAVING COUNT(*) > 1
)
SELECT h.id,
       COUNT(DISTINCT m.ROWID) AS total_msgs,
       COUNT(DISTINCT CASE
           WHEN cmj.chat_id IN (SELECT chat_id FROM dm_chats)
           THEN m.ROWID END) AS dm_msgs,
       MIN(m.date) AS first_date,
       MAX(m.date) AS last_date,
       COUNT(DISTINCT CASE
           WHEN cmj.chat_id IN (SELECT chat_id FROM group_chats)
           THEN cmj.chat_id END) AS shared_group_chats
FROM handle h
JOIN message m ON m.handle_id = h.ROWID
JOIN chat_message_join cmj ON cmj.message_id = m.ROWID
WHERE m.associated_message_guid IS NULL
  AND m.text IS NOT NULL AND m.text != ''
  AND )sql" VIBELOOM_MESSAGE_DATE_CONDITION("m.date") R"sql(
GROUP BY h.id
ORDER BY total_msgs DESC
LIMIT 300;)sql";

// The 300 busiest handles that have contact names, merged into one summary
// per person when the name has two words or more (single names may belong to
// different people and stay apart), most messages first. lastSeen is
// "present" within the last 90 days. Never fails: any failure gives an empty
// list.
std::vector<ContactSummary> contactSummaries(const MessagesSource& database = {});

}  // namespace vibeloom::PersonalityStatsRepository
