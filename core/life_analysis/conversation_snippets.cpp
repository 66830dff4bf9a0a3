#include "life_analysis/conversation_snippets.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

#include "errors/domain_error.h"
#include "life_analysis/chat_snippet_builder.h"
#include "life_analysis/sample_candidate_filter.h"
#include "life_analysis/seen_message_ids.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/message_text_limit.h"
#include "store/personality_database.h"
#include "text/blank_text.h"

namespace vibeloom::PersonalityStatsRepository {
namespace {

// Oldest first, keeping the order of equal dates, like a stable sort, but
// through an index instead of a buffer of half the snippets.
void sortByDate(std::deque<StoredSnippet>& snippets) {
    std::vector<size_t> source(snippets.size());  // source[i]: what belongs at i
    std::iota(source.begin(), source.end(), size_t{0});
    std::sort(source.begin(), source.end(), [&](size_t a, size_t b) {
        return snippets[a].date < snippets[b].date ||
               (snippets[a].date == snippets[b].date && a < b);
    });
    for (size_t start = 0; start < source.size(); ++start) {
        if (source[start] == start)
            continue;
        StoredSnippet held = snippets[start];
        size_t at = start;
        while (source[at] != start) {
            const size_t from = source[at];
            snippets[at] = snippets[from];
            source[at] = at;
            at = from;
        }
        snippets[at] = held;
        source[at] = at;
    }
}

// Whether each chat's rows arrive as the sorted statement gives them: by
// date, equal dates by message id.
class SortedStatementOrder {
  public:
    bool holds(const Statement& statement) {
        sqlite3_stmt* s = statement.get();
        if (sqlite3_column_type(s, 2) != SQLITE_INTEGER ||
            sqlite3_column_type(s, 5) != SQLITE_INTEGER)
            return false;
        const Key key{statement.columnInt64(5), statement.columnInt64(2), statement.columnInt64(0)};
        const bool after = !previous_ || previous_->chat < key.chat ||
                           (previous_->chat == key.chat &&
                            (previous_->date < key.date ||
                             (previous_->date == key.date && previous_->message < key.message)));
        previous_ = key;
        return after;
    }

  private:
    struct Key {
        int64_t chat, date, message;
    };
    std::optional<Key> previous_;
};

// Builds the snippets of every chat into `store`, calling chatDone after each
// chat, whose snippets are then the last ones of `store`. With inIndexOrder,
// false (and `store` partly built) when the rows left the sorted order.
bool readChats(const MessagesSource& database, const DisplayNames& names,
               ConversationSnippetStore& store, const std::function<void()>& chatDone,
               bool inIndexOrder) {
    const Connection connection = openDatabase(database);
    Statement statement;
    if (inIndexOrder) {
        try {
            statement =
                Statement::prepare(connection,
                                   MessageRowFilter(connection)
                                       .statement(readingEffectiveText(
                                           connection, kConversationSnippetsInIndexOrderSql)),
                                   ErrorCode::conversationSnippetsPrepare);
        } catch (const DomainError&) {
            return false;  // an older history without the join's dates
        }
    } else {
        statement = Statement::prepare(
            connection,
            MessageRowFilter(connection)
                .statement(readingEffectiveText(connection, kConversationSnippetsSql)),
            ErrorCode::conversationSnippetsPrepare);
    }
    std::optional<life_analysis::ChatSnippetBuilder> chat;
    int64_t chatId = 0;
    SeenMessageIds seen;
    SortedStatementOrder order;
    while (statement.step()) {
        if (inIndexOrder && !order.holds(statement))
            return false;
        const std::optional<Instant> date = columnMessageDate(statement, 2);
        if (!date || statement.columnIsNull(1) || !seen.insert(statement.columnInt64(0)))
            continue;
        std::string text = statement.columnText(1);
        if (text::isBlank(text))
            continue;
        store::cutToMessageTextLimit(text);
        const int64_t rowChat = statement.columnInt64(5);
        if (!chat || rowChat != chatId) {
            if (chat) {
                chat->finish();
                chatDone();
            }
            chat.emplace(store, names);
            chatId = rowChat;
        }
        const bool isFromMe = statement.columnInt(3) == 1;
        chat->add(
            std::move(text), *date, isFromMe,
            isFromMe ? std::string() : statement.columnText(4));  // the user's lines need no handle
    }
    if (chat) {
        chat->finish();
        chatDone();
    }
    return true;
}

// `read(inIndexOrder)` from fresh state: in index order first, sorted where
// that fails.
template <typename Read>
void readEitherWay(Read&& read) {
    if (!read(true))
        read(false);
}

}  // namespace

ConversationSnippetStore conversationSnippetStore(const DisplayNames& names,
                                                  const MessagesSource& database) {
    ConversationSnippetStore store;
    readEitherWay([&](bool inIndexOrder) {
        store = ConversationSnippetStore();
        const auto noChatDoneStep = [] {};
        return readChats(database, names, store, noChatDoneStep, inIndexOrder);
    });
    sortByDate(store.snippets);
    return store;
}

ConversationSnippetStore sampleableSnippetStore(const MessagesSource& database,
                                                const DisplayNames& names,
                                                const std::vector<std::string>& contactNames) {
    ConversationSnippetStore kept;
    std::optional<life_analysis::SampleCandidateFilter> filter;
    readEitherWay([&](bool inIndexOrder) {
        kept = ConversationSnippetStore();
        filter.emplace(contactNames);
        ConversationSnippetStore chat;  // one chat's snippets at a time
        return readChats(
            database, names, chat,
            [&] {
                for (size_t i = 0; i < chat.snippets.size(); ++i) {
                    const SnippetView snippet = chat.view(i);
                    if (filter->keep(snippet))
                        kept.addCopy(snippet);
                }
                chat = ConversationSnippetStore();
            },
            inIndexOrder);
    });
    for (const ConversationSnippet& bound : filter->droppedBounds())
        kept.addCopy(SnippetView{bound.text, bound.date, bound.isDM, bound.partialScore});
    sortByDate(kept.snippets);
    return kept;
}

std::vector<ConversationSnippet> conversationSnippets(const DisplayNames& names,
                                                      const MessagesSource& database) {
    const ConversationSnippetStore store = conversationSnippetStore(names, database);
    std::vector<ConversationSnippet> snippets;
    snippets.reserve(store.snippets.size());
    for (size_t i = 0; i < store.snippets.size(); ++i) {
        const SnippetView s = store.view(i);
        snippets.push_back(
            ConversationSnippet{std::string(s.text), s.date, s.isDM, s.partialScore});
    }
    return snippets;
}

}  // namespace vibeloom::PersonalityStatsRepository
