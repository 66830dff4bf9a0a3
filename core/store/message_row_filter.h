#pragma once
// Which message rows are part of a history. Real histories also hold rows
// that nobody typed, and every count, sample and profile leaves them out:
// - system rows (item_type other than 0): members added or removed, renames,
//   a member who left, group photos, location sharing, kept audio, FaceTime;
// - unsent messages, kept by iOS 16 and macOS 13 and later as a row with no
//   text, no attributedBody and no attachment, whose date_edited (newer:
//   date_retracted) is set. Their message_summary_info lists no edits, but
//   need not be read: an edited message always keeps its current text in
//   attributedBody, so it stays one message;
// - messages in Recently Deleted (listed in chat_recoverable_message_join).
// Tapbacks of any kind carry an associated_message_guid, so they are never
// ordinary messages; only codes 2000-2005 are counted as reactions.
// Columns and tables an older history lacks simply add no condition.
#include <string>
#include <string_view>

#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline store {

class MessageRowFilter {
  public:
    // Reads the history's schema once; keep one per connection.
    explicit MessageRowFilter(const Connection& connection);

    // The condition for rows of `alias`, as SQL lines that each begin with
    // "\n  AND "; empty when the history has none of the columns. Built from
    // fixed texts only.
    std::string condition(std::string_view alias) const;

    // The statement with condition(alias) added right after its
    // "<alias>.associated_message_guid IS [NOT] NULL" condition, so its
    // parameters keep their places. Throws std::invalid_argument for a
    // statement without that condition.
    std::string statement(std::string_view sql, std::string_view alias = "m") const;

  private:
    bool itemType_ = false;
    bool attributedBody_ = false;
    bool cacheHasAttachments_ = false;
    bool dateEdited_ = false;
    bool dateRetracted_ = false;
    bool recoverableJoin_ = false;
};

}  // namespace vibeloom::inline store
