#include "life_analysis/conversation_snippets.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "errors/domain_error.h"
#include "life_analysis/chat_snippet_builder.h"
#include "life_analysis/contact_summaries.h"
#include "life_analysis/sample_candidate_filter.h"
#include "life_analysis/seen_message_ids.h"
#include "store/attributed_body.h"
#include "store/message_row_filter.h"
#include "store/message_text_limit.h"
#include "store/personality_database.h"
#include "text/blank_text.h"

namespace vibeloom::inline life_analysis {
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

// As SQL's COALESCE(text, '') != '': only NULL and the empty text are
// empty; a blob or a number never equals a text.
bool hasText(sqlite3_stmt* row, int column) {
    const int type = sqlite3_column_type(row, column);
    return type != SQLITE_NULL && !(type == SQLITE_TEXT && sqlite3_column_bytes(row, column) == 0);
}

// One message of kConversationSnippetsInMessageOrderSql, whose rows (one per
// chat it is in) come together.
struct MessageInChats {
    int64_t id = 0;
    bool usable = false;  // dated and with text
    std::string text;
    int64_t date = 0;
    Instant instant;
    bool isFromMe = false;
    std::string sender;
    int64_t chat = 0;  // the smallest of its chats, which alone counts it
};

struct ChatInProgress {
    ChatInProgress(ConversationSnippetStore& store, const DisplayNames& names, bool isDirect)
        : builder(store, names), direct(isDirect) {}
    life_analysis::ChatSnippetBuilder builder;
    bool direct;
    uint64_t snippets = 0;
    std::optional<int64_t> lastDate;
};

// The snippet lines kept for chats in progress before they are all dropped;
// each chat writes the few it still needs again.
constexpr size_t kLinesHeldBytes = size_t{4} << 20;

}  // namespace

// Empty when the members cannot be read: every chat is then foreseen as a
// group.
std::unordered_set<int64_t> foreseenDirectChats(const MessagesSource& database) {
    std::unordered_set<int64_t> direct;
    try {
        const Connection connection = openDatabase(database);
        Statement statement =
            Statement::prepare(connection, kChatMemberCountsSql, ErrorCode::unreported);
        while (statement.step()) {
            if (sqlite3_column_type(statement.get(), 0) == SQLITE_INTEGER &&
                statement.columnInt64(1) == 1)
                direct.insert(statement.columnInt64(0));
        }
    } catch (const DomainError&) {
        direct.clear();
    }
    return direct;
}

MessageOrderEnd offerInMessageOrder(const MessagesSource& database, const DisplayNames& names,
                                    const std::unordered_set<int64_t>& direct,
                                    life_analysis::SampleCandidateFilter& filter,
                                    std::unordered_set<int64_t>& shown, ContactTally* contacts,
                                    bool* contactsHold, SentInMessageOrder* sent) {
    const Connection connection = openDatabase(database);
    Statement statement;
    try {
        statement = Statement::prepare(connection,
                                       MessageRowFilter(connection)
                                           .statement(readingEffectiveText(
                                               connection, kConversationSnippetsInMessageOrderSql)),
                                       ErrorCode::conversationSnippetsPrepare);
    } catch (const DomainError&) {
        return MessageOrderEnd::outOfOrder;
    }
    sqlite3_stmt* s = statement.get();
    ConversationSnippetStore lines;  // shared by every chat, drained as snippets come
    std::map<int64_t, ChatInProgress> chats;
    const auto drain = [&](int64_t chatId, ChatInProgress& chat) {
        for (size_t i = 0; i < lines.snippets.size(); ++i) {
            SnippetView snippet = lines.view(i);
            snippet.isDM = chat.direct;
            filter.offer(snippet, {chatId, chat.snippets++});
        }
        lines.snippets.clear();
        if (lines.lines.capacity() > kLinesHeldBytes) {
            lines.lines = life_analysis::SnippetTextBlocks();
            for (auto& [id, open] : chats) open.builder.forgetStoredLines();
        }
    };
    ChatInProgress* lastChat = nullptr;
    int64_t lastChatId = 0;
    // False when the message breaks its chat's date order.
    const auto take = [&](MessageInChats& message) {
        if (!message.usable || text::isBlank(message.text))
            return true;
        store::cutToMessageTextLimit(message.text);
        // Messages mostly come in runs of one chat; the map's nodes stay put.
        if (!lastChat || lastChatId != message.chat) {
            auto found = chats.find(message.chat);
            if (found == chats.end()) {
                found = chats.try_emplace(message.chat, lines, names, direct.contains(message.chat))
                            .first;
            }
            lastChat = &found->second;
            lastChatId = message.chat;
        }
        ChatInProgress& chat = *lastChat;
        if (chat.lastDate && message.date < *chat.lastDate)
            return false;
        chat.lastDate = message.date;
        chat.builder.add(std::move(message.text), message.instant, message.isFromMe,
                         std::move(message.sender));
        drain(message.chat, chat);
        return true;
    };
    std::optional<MessageInChats> message;
    std::optional<int64_t> lastId;
    while (statement.step()) {
        const int64_t id = statement.columnInt64(0);
        if (id != lastId) {
            if (message && !take(*message))
                return MessageOrderEnd::outOfOrder;
            message.reset();
            lastId = id;
            if (sent && sent->holds && statement.columnInt(10) == 1 && hasText(s, 1) &&
                statement.columnInt(8) == 1)
                sent->offer(statement);
        }
        if (statement.columnInt(9) == 0)
            continue;  // in no chat: a sent message only
        if (contacts && *contactsHold && !statement.columnIsNull(6) && hasText(s, 1) &&
            statement.columnInt(8) == 1)
            *contactsHold = contacts->add(s, {0, 7, 2, 5, 6});
        if (sqlite3_column_type(s, 5) != SQLITE_INTEGER)
            return MessageOrderEnd::outOfOrder;
        const int64_t chat = statement.columnInt64(5);
        if (message) {
            message->chat = std::min(message->chat, chat);
            continue;
        }
        message.emplace();
        message->id = id;
        message->chat = chat;
        const std::optional<Instant> date = columnMessageDate(statement, 2);
        message->usable = date && !statement.columnIsNull(1);
        if (!message->usable)
            continue;
        // The sorted statement orders dates as SQLite compares them; integers
        // alone compare here as there.
        if (sqlite3_column_type(s, 2) != SQLITE_INTEGER)
            return MessageOrderEnd::outOfOrder;
        message->date = statement.columnInt64(2);
        message->instant = *date;
        message->text = statement.columnText(1);
        message->isFromMe = statement.columnInt(3) == 1;
        if (!message->isFromMe)
            message->sender = statement.columnText(4);  // the user's lines need no handle
    }
    if (message && !take(*message))
        return MessageOrderEnd::outOfOrder;
    bool differ = false;
    for (auto& [id, chat] : chats) {
        chat.builder.finish();
        drain(id, chat);
        if (chat.builder.isDirect())
            shown.insert(id);
        differ = differ || chat.builder.isDirect() != chat.direct;
    }
    return differ ? MessageOrderEnd::kindsDiffer : MessageOrderEnd::done;
}

void SentInMessageOrder::offer(const Statement& row) {
    // Only the date condition's integers pass, so they compare as SQLite's.
    const int64_t date = row.columnInt64(2);
    if (lastDate && date < *lastDate) {
        holds = false;
        return;
    }
    lastDate = date;
    std::string text = row.columnText(1);
    const std::optional<Instant> instant = columnMessageDate(row, 2);
    if (!instant || text::isBlank(text))
        return;
    store::cutToMessageTextLimit(text);
    take({std::move(text), *instant});
}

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
    std::optional<life_analysis::SampleCandidateFilter> filter;
    filter.emplace(contactNames);
    std::unordered_set<int64_t> shown;
    MessageOrderEnd end =
        offerInMessageOrder(database, names, foreseenDirectChats(database), *filter, shown);
    if (end == MessageOrderEnd::kindsDiffer) {
        filter.emplace(contactNames);
        std::unordered_set<int64_t> again;
        end = offerInMessageOrder(database, names, shown, *filter, again);
    }
    if (end == MessageOrderEnd::done)
        return filter->kept();
    readEitherWay([&](bool inIndexOrder) {
        filter.emplace(contactNames);
        ConversationSnippetStore chat;  // one chat's snippets at a time
        int64_t chatsDone = 0;
        return readChats(
            database, names, chat,
            [&] {
                for (size_t i = 0; i < chat.snippets.size(); ++i)
                    filter->offer(chat.view(i), {chatsDone, i});
                ++chatsDone;
                chat = ConversationSnippetStore();
            },
            inIndexOrder);
    });
    return filter->kept();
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

}  // namespace vibeloom::inline life_analysis
