/*
 * Streams the user's sent messages out of the message database one row at a time, dropping rows
 * without usable text or date and cutting long texts. The variant that returns a vector is the
 * same stream with a callback that appends, so both deliver the same messages.
 */
#include "life_analysis/sent_messages.h"

#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/message_text_limit.h"
#include "store/personality_database.h"
#include "text/blank_text.h"

namespace vibeloom::inline life_analysis {

void readYourSentMessages(const std::function<void(SentMessage&&)>& take,
                          const MessagesSource& database) {
    const Connection connection = openDatabase(database);
    Statement statement = Statement::prepare(
        connection,
        MessageRowFilter(connection).statement(readingEffectiveText(connection, kSentMessagesSql)),
        ErrorCode::sentMessagesPrepare);
    while (statement.step()) {
        std::optional<std::string> text = statement.columnOptionalText(0);
        const std::optional<Instant> date = columnMessageDate(statement, 1);
        // An unusable row is skipped without ending the read. The test for a missing text must
        // precede isBlank, which dereferences it.
        if (!text || !date || text::isBlank(*text))
            continue;
        store::cutToMessageTextLimit(*text);
        take({std::move(*text), *date});
    }
}

std::vector<SentMessage> yourSentMessages(const MessagesSource& database) {
    std::vector<SentMessage> sent;
    readYourSentMessages([&](SentMessage&& message) { sent.push_back(std::move(message)); },
                         database);
    return sent;
}

}  // namespace vibeloom::inline life_analysis
